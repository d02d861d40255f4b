// The result of every instruction and of a shell's loop, and the mode in
// which a shell runs its instructions.
#pragma once

enum W1T_EndResult_e {
    W1T_Continue = 0,      // read the next line
    W1T_Stop = 2,          // end this shell normally
    W1T_LoopEnd = 5,       // one pass over a loop body is complete
    W1T_Quit = 10,         // abandon: a nested shell ends, the top-level shell goes on
    W1T_Interrupted = 11,  // the console interrupt arrived while a nested shell ran
};

enum Exec_e {
    Exec_NoRun = 0,  // take and echo the arguments, do nothing (a loop body being recorded)
    Exec_Run = 1,    // execute normally
};
