// The tester's cycle at the client-library level: a play started
// asynchronously on a group, the board's Succeed through VXaia_SendRequest,
// and CTses_WaitEvent taking the play's completion. Its rate (items per
// second, one item a cycle) is the figure the embedded server model keeps.
#include "ct_events.h"
#include "ct_group.h"
#include "ct_kvs.h"
#include "ct_session.h"
#include "sim_protocol.h"

#include <benchmark/benchmark.h>

namespace {

// A session on the default server with a player group on Chan1, and the
// request and reply sets of the Succeed request.
class CycleWorld {
public:
    CycleWorld() {
        CTerror error = 0;
        CTkvs_Create(&eventData, &error);
        CTkvs_Create(&request, &error);
        CTkvs_PutSymbol(request, Sim_keyQualifier, Sim_symNone, &error);
        CTkvs_PutSymbol(request, Sim_keyCondition, Sim_symNone, &error);
        CTtranInfo tran = Record();
        ready = CTses_Create(&session, "bench", 0, CT_kvsEmpty, &tran, CT_modeSync) == CT_statusOK;
        tran = Record();
        ready = ready && CTgrp_Create(&group, session, "Chan1: player", 0, 0, CT_kvsEmpty, &tran, CT_modeSync) ==
                             CT_statusOK;
    }
    ~CycleWorld() {
        CTerror error = 0;
        CTtranInfo tran = Record();
        CTgrp_Destroy(group, CT_kvsEmpty, &tran, CT_modeSync);
        tran = Record();
        CTses_Destroy(session, CT_kvsEmpty, &tran, CT_modeSync);
        CTkvs_Destroy(request, &error);
        CTkvs_Destroy(eventData, &error);
    }
    CycleWorld(const CycleWorld&) = delete;
    CycleWorld& operator=(const CycleWorld&) = delete;

    CTtranInfo Record() const {
        CTtranInfo tran{};
        tran.size = sizeof tran;
        tran.eventData = eventData;
        return tran;
    }

    // One cycle; false when a step does not answer as it should.
    bool Cycle() {
        static const char* const tvms[] = {"greeting.vox"};
        CTtranInfo tran = Record();
        if (CTplyr_Play(group, tvms, 1, 0, CT_kvsEmpty, CT_kvsEmpty, &tran, CT_modeAsync) != CT_statusStarted) {
            return false;
        }
        tran = Record();
        if (VXaia_SendRequest(session, "Chan1", Sim_msgSucceedCommand, request, 0, &tran, 0, 0) != CT_statusOK) {
            return false;
        }
        tran = Record();
        return CTses_WaitEvent(session, 1000, &tran) == CT_statusOK && tran.eventID == Sim_cmdPlay;
    }

    bool ready = false;

private:
    CTkvs_ct eventData = 0;
    CTkvs_ct request = 0;
    CTses_ct session = 0;
    CTgrp_ct group = 0;
};

void BM_TesterCycle(benchmark::State& state) {
    CycleWorld world;
    if (!world.ready) {
        state.SkipWithError("the session or the group could not be made");
        return;
    }
    for (auto _ : state) {
        if (!world.Cycle()) {
            state.SkipWithError("a step of the cycle failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TesterCycle)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
