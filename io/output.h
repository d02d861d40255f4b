// The output sink of a shell: the console, the standard log, the error log
// and the command history. Script and loop-buffer sinks derive from it.
#pragma once

#include <cstdio>
#include <deque>
#include <string>

// A log file, written through a buffer. Every open log is flushed before
// the console waits for input (FlushLogFiles), so that a tester who reads it
// then sees every line, and closed at the end of its sink. When the file
// cannot be opened, or a write, flush or close of it fails, one warning goes
// to standard error, naming the file and the reason, once per file name; the
// log then stays closed and the console goes on as before.
class W1T_LogFile {
public:
    W1T_LogFile() = default;
    ~W1T_LogFile() { Close(); }
    W1T_LogFile(const W1T_LogFile&) = delete;
    W1T_LogFile& operator=(const W1T_LogFile&) = delete;

    // Opens the file in the fopen mode, closing the one open before.
    void Open(const std::string& fileName, const char* mode);
    // A log that cannot be opened for the reason (an errno value).
    void Refuse(const std::string& fileName, int reason);
    void Write(const char* text);
    void Flush();
    void Close();
    bool IsOpen() const { return file != nullptr; }

    // Flushes every open log file.
    static void FlushAll();

private:
    // Tells the failure once and leaves the file closed.
    void Fail(const char* what, int reason);
    void Unlist();

    std::FILE* file = nullptr;
    std::string name;
    // The open logs, for FlushAll: an intrusive list, kept without any
    // allocation of its own.
    W1T_LogFile* previous = nullptr;
    W1T_LogFile* next = nullptr;
    static W1T_LogFile* firstOpen;
};

// Flushes every open log file: called before each console read that waits.
inline void FlushLogFiles() { W1T_LogFile::FlushAll(); }

enum LoggingModeType_e {
    LoggingOn = 0,
    LoggingOff = 1,
};

class W1T_Output {
public:
    W1T_Output();
    virtual ~W1T_Output();
    W1T_Output(const W1T_Output&) = delete;
    W1T_Output& operator=(const W1T_Output&) = delete;

    // Opens base.err for appending (marking a new run) and base.log from empty.
    // The standard log is buffered; every line of the error log, the "New
    // Run" mark first, is written through to the file at once, so that it
    // survives a crash or a kill.
    virtual int InitLogFiles(const char* baseName);
    // An error text, line 0 meaning none: console, standard log, error log.
    virtual unsigned FullErrorLog(const char* text, long line);
    // The echo of an executed command line: standard log and history.
    virtual unsigned StandardLogAndHistoryLog(const char* text);
    // A message: console and standard log; newline adds a line end.
    virtual unsigned StdOutAndStandardLog(const char* text, long newline);
    // A message for the console only.
    virtual unsigned StdOut(const char* text, long newline);
    virtual void Pause();
    // 1 = go on with a long listing, 0 = stop.
    virtual long HelpPause();

    unsigned StandardLog(const char* text, long newline);
    int HistoryStore(const char* text);
    int HistoryRecall();
    // Writes the history as a script (".sim" added to a name without a dot),
    // replacing the file whole (HostWriteFileAtomically). A file that cannot
    // be written (a full disk, a name too long, something other than a
    // regular file in its place) is told on standard error and an earlier
    // file of that name is left as it was. Answers 1.
    int WriteScript(const char* fileName);
    // Index 0 is the newest entry; none outside the history.
    const char* GetHistoryEntry(int index) const;
    int GetNumHistoryEntries() const;

    static void SetLoggingModeOn();
    static void SetLoggingModeOff();
    static LoggingModeType_e GetLoggingMode();

    void StandardLoggingLockCountInitialise() { standardLoggingLockCount = 0; }
    void StandardLoggingLockCountIncrement() { ++standardLoggingLockCount; }
    void StandardLoggingLockCountDecrement() { --standardLoggingLockCount; }
    int StandardLoggingIsOn() const;
    void HistoryLoggingLockCountInitialise() { historyLoggingLockCount = 0; }
    void HistoryLoggingLockCountIncrement() { ++historyLoggingLockCount; }
    void HistoryLoggingLockCountDecrement() { --historyLoggingLockCount; }
    int HistoryLoggingIsOn() const;

protected:
    // Opens the two log files under the base name; the error log is marked
    // with a "New Run" line when newRunMark is set.
    void OpenLogFiles(const char* baseName, bool newRunMark);
    void CloseLogFiles();
    void WriteErrorLog(const std::string& text);

    W1T_LogFile standardLog;
    W1T_LogFile errorLog;
    int standardLoggingLockCount = 0;
    int historyLoggingLockCount = 0;
    // Oldest entry first. A deque keeps the texts in place as it grows, so a
    // text handed out by GetHistoryEntry stays valid.
    std::deque<std::string> history;

private:
    static LoggingModeType_e loggingMode;
};

// Base name plus extension, or an empty text when that does not fit the
// file-name size: a cut name could name another file, even one in another
// folder, and opening it would overwrite it.
std::string LogFileName(const char* baseName, const char* extension);
