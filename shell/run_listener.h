// What the shells tell of the scripts they run, for a report of the run (the
// JUnit report). The top-level shell owns the listener; Run, Assert and On
// report to it through their shell (W1T_Shell::Listener), from whatever
// shell nested in the top-level one they run in.
#pragma once

#include <string>

class W1T_RunListener {
public:
    virtual ~W1T_RunListener() = default;
    // A script begins to run.
    virtual void ScriptBegin(const std::string& /*fileName*/) {}
    // The script that began last ends: passed when the failure text is empty.
    virtual void ScriptEnd(const std::string& /*failure*/) {}
    // A script that could not be run, with the message shown for it.
    virtual void ScriptNotRun(const std::string& /*fileName*/, const std::string& /*message*/) {}
    // A failure that does not end the script by itself: a failed Assert, an
    // On quit.
    virtual void Detail(const std::string& /*text*/) {}
    // The top-level shell ends: the run is over.
    virtual void RunEnd() {}
};
