/*
 * Defines the one interrupt flag, clear at start, that all shells share.
 */
#include "shell/interrupt.h"

std::atomic<int> exceptionReceived{0};
