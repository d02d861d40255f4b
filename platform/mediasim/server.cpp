// Sessions, transactions, services and due work of one simulated server.

#include "platform/mediasim/server.h"

#include "ct_errors.h"
#include "platform/host/host.h"
#include "platform/host/host_clock.h"

#include <algorithm>
#include <iterator>
#include <limits>

// Each session keeps an event queue in step with a map of pending transactions: Begin adds one,
// Complete queues its completion event, and taking that event or stopping the transaction ends it.
// The server owns its sessions by handle, and closing one also clears the services and service
// handles tied to it before the close listeners hear of it. Timed work waits unsorted until
// Advance, the only step that moves the server's clock, picks it out by tick and order. The ID
// counters are shared by all servers of the process; this one goes from 4294967295 back to 1,
// because Begin refuses 0.
CTuint32 SimNextTranID() {
    static CTuint32 last = 0;
    last = last == std::numeric_limits<CTuint32>::max() ? 1 : last + 1;
    return last;
}

CTuint32 SimNextObjectID() {
    static CTuint32 last = 0;
    // Stays at the maximum instead of wrapping, so no number is handed out twice; AddServiceHandle
    // refuses the 0 as a handle.
    if (last == std::numeric_limits<CTuint32>::max()) return 0;
    return ++last;
}

// The status follows from the error alone. The tranID and completion mark keep their defaults,
// since Complete sets them when the event is queued.
SimEvent SimCompletionOf(CTkey eventID, CTuint32 objectID, CTuint32 objectClass, CTerror error) {
    SimEvent event;
    event.eventID = eventID;
    event.objectID = objectID;
    event.objectClass = objectClass;
    event.status = error == 0 ? CT_statusOK : CT_statusFail;
    event.error = error;
    return event;
}

// ---- Sessions ---------------------------------------------------------------

SimSession::SimSession(CTses_ct sessionHandle, CTuint32 sessionAct, SimSet sessionParameters)
    : handle(sessionHandle), act(sessionAct), parameters(std::move(sessionParameters)) {}

// Covers a session destroyed without CloseSession, as when its server goes; after an earlier Close
// there is normally nothing left to stop.
SimSession::~SimSession() { Close(); }

bool SimSession::Post(SimEvent event) {
    if (QueueFull()) return false;
    queue.push_back(std::move(event));
    return true;
}

SimEvent SimSession::TakeFront() {
    // Calling front on an empty deque is undefined, so callers test Front or QueueLength first.
    SimEvent event = std::move(queue.front());
    queue.pop_front();
    if (event.completion) pending.erase(event.tranID);
    return event;
}

// Undoes TakeFront without testing either bound, so the event is not lost if the queue filled up
// meanwhile: 4096 events, one taken, one posted, then one restored makes 4097, which QueueFull
// still reports as full.
void SimSession::Restore(SimEvent event) {
    if (event.completion) {
        SimTransaction transaction;
        transaction.tranID = event.tranID;
        transaction.objectID = event.objectID;
        transaction.objectClass = event.objectClass;
        transaction.completed = true;
        pending.emplace(event.tranID, std::move(transaction));
    }
    queue.push_front(std::move(event));
}

bool SimSession::Begin(SimTransaction transaction) {
    if (transaction.tranID == 0 || TransactionsFull() || IsPending(transaction.tranID)) return false;
    // Overrides the caller's flag: completed may be true only once the completion event is queued,
    // which is the job of Complete.
    transaction.completed = false;
    const CTuint32 tranID = transaction.tranID;
    pending.emplace(tranID, std::move(transaction));
    return true;
}

bool SimSession::Complete(CTuint32 tranID, SimEvent event) {
    const auto found = pending.find(tranID);
    // Tested before anything changes, so a full queue leaves the transaction running and a later
    // Complete can still succeed. The event was passed by value, so a caller that moved it in must
    // build it again.
    if (found == pending.end() || found->second.completed || QueueFull()) return false;
    event.tranID = tranID;
    event.completion = true;
    queue.push_back(std::move(event));
    found->second.completed = true;
    found->second.onStop = nullptr;  // the work is over
    return true;
}

// The pointer stays good while other transactions come and go, but not after this one is taken,
// stopped or closed.
const SimTransaction* SimSession::FindTransaction(CTuint32 tranID) const {
    const auto found = pending.find(tranID);
    return found == pending.end() ? nullptr : &found->second;
}

bool SimSession::Stop(CTuint32 tranID) {
    const auto found = pending.find(tranID);
    if (found == pending.end()) return false;
    // Moved out and erased before onStop runs, so a callback that reaches back into the session
    // finds the ID no longer pending and its Complete returns false.
    SimTransaction transaction = std::move(found->second);
    pending.erase(found);
    if (transaction.completed) {
        // The queued event must go with the transaction, or a later TakeFront would deliver the
        // completion of something already cancelled.
        const auto event = std::find_if(queue.begin(), queue.end(), [tranID](const SimEvent& queued) {
            return queued.completion && queued.tranID == tranID;
        });
        if (event != queue.end()) queue.erase(event);
    } else if (transaction.onStop) {
        transaction.onStop();
    }
    return true;
}

bool SimSession::TakeCompletion(CTuint32 tranID, SimEvent& event) {
    const auto found = pending.find(tranID);
    if (found == pending.end() || !found->second.completed) return false;
    const auto queued = std::find_if(queue.begin(), queue.end(), [tranID](const SimEvent& candidate) {
        return candidate.completion && candidate.tranID == tranID;
    });
    if (queued == queue.end()) return false;
    event = std::move(*queued);
    queue.erase(queued);
    pending.erase(found);
    return true;
}

void SimSession::Close() {
    // Taken out first: a stop may post or schedule, and must find nothing half-gone.
    std::map<CTuint32, SimTransaction> stopping;
    stopping.swap(pending);
    for (auto& [tranID, transaction] : stopping) {
        if (!transaction.completed && transaction.onStop) transaction.onStop();
    }
    // Cleared after the callbacks, so events they post are dropped too, along with the completions
    // of finished transactions.
    queue.clear();
}

// ---- The server -------------------------------------------------------------

SimServer::SimServer(std::string serverName) : name(std::move(serverName)), now(HostTickCount()) {}

SimServer::~SimServer() = default;

SimSession* SimServer::OpenSession(CTses_ct handle, CTuint32 act, SimSet parameters) {
    if (handle == 0 || sessions.count(handle) != 0) return nullptr;
    auto session = std::make_unique<SimSession>(handle, act, std::move(parameters));
    // Read before the move below empties the unique_ptr. The session stays at this address until
    // it is closed, whatever else the map gains.
    SimSession* opened = session.get();
    sessions.emplace(handle, std::move(session));
    ++counts.sessionsOpened;
    return opened;
}

SimSession* SimServer::FindSession(CTses_ct handle) {
    const auto found = sessions.find(handle);
    return found == sessions.end() ? nullptr : found->second.get();
}

std::vector<CTsrv_ct> SimServer::CloseSession(CTses_ct handle) {
    std::vector<CTsrv_ct> dropped;
    const auto found = sessions.find(handle);
    if (found == sessions.end()) return dropped;
    // Out of the map but still alive while Close runs: callbacks that look the handle up get null
    // and PostEvent returns false, yet the object lasts until this method returns.
    std::unique_ptr<SimSession> closing = std::move(found->second);
    sessions.erase(found);
    closing->Close();
    for (auto asi = services.begin(); asi != services.end();) {
        asi = asi->second == handle ? services.erase(asi) : std::next(asi);
    }
    for (auto held = serviceHandles.begin(); held != serviceHandles.end();) {
        if (held->second.session == handle) {
            dropped.push_back(held->first);
            held = serviceHandles.erase(held);
        } else {
            ++held;
        }
    }
    // Copied first: a listener may add or remove listeners.
    const auto listeners = closeListeners;
    for (const auto& [number, listener] : listeners) {
        // Checked against the live map, so a listener removed by an earlier one in this round is
        // not called; one added in this round first hears of the next close.
        if (closeListeners.count(number) != 0) listener(handle);
    }
    return dropped;
}

std::uint64_t SimServer::AddCloseListener(std::function<void(CTses_ct)> listener) {
    if (!listener) return 0;
    const std::uint64_t number = nextListener++;
    closeListeners.emplace(number, std::move(listener));
    return number;
}

void SimServer::RemoveCloseListener(std::uint64_t number) { closeListeners.erase(number); }

bool SimServer::PostEvent(CTses_ct session, SimEvent event) {
    SimSession* target = FindSession(session);
    const bool posted = target != nullptr && target->Post(std::move(event));
    // Only accepted events count, and only those that come this way: a direct SimSession::Post
    // leaves the counter alone.
    counts.eventsPosted += posted ? 1 : 0;
    return posted;
}

bool SimServer::CompleteTransaction(CTses_ct session, CTuint32 tranID, SimEvent event) {
    SimSession* owner = FindSession(session);
    const bool completed = owner != nullptr && owner->Complete(tranID, std::move(event));
    counts.transactionsCompleted += completed ? 1 : 0;
    return completed;
}

// ---- Services ---------------------------------------------------------------

CTerror SimServer::RegisterService(CTses_ct session, const std::string& asi) {
    if (FindSession(session) == nullptr) return CTerr_BadHandle;
    // Also the answer when the same session registers the name twice, and it comes before the
    // limit, so a full table still reports a duplicate as such.
    if (services.count(asi) != 0) return CTerr_AlreadyRegistered;
    if (services.size() >= kSimMaxServices) return CTerr_LimitReached;
    services.emplace(asi, session);
    return 0;
}

CTerror SimServer::UnregisterService(CTses_ct session, const std::string& asi) {
    const auto found = services.find(asi);
    if (found == services.end()) return CTerr_NotFound;
    if (found->second != session) return CTerr_NotOwner;
    // Service handles already found under the name stay until they are dropped or the session
    // holding them closes.
    services.erase(found);
    return 0;
}

CTses_ct SimServer::ServiceOwner(const std::string& asi) const {
    const auto found = services.find(asi);
    // 0 can mean no owner because OpenSession refuses it as a handle and RegisterService needs an
    // open session.
    return found == services.end() ? 0 : found->second;
}

CTerror SimServer::AddServiceHandle(CTsrv_ct handle, CTses_ct session, const std::string& asi) {
    if (handle == 0 || serviceHandles.count(handle) != 0 || FindSession(session) == nullptr) {
        return CTerr_BadHandle;
    }
    if (ServiceOwner(asi) == 0) return CTerr_NotFound;
    if (serviceHandles.size() >= kSimMaxServiceHandles) return CTerr_LimitReached;
    serviceHandles.emplace(handle, SimServiceHandle{handle, session, asi});
    return 0;
}

const SimServiceHandle* SimServer::FindServiceHandle(CTsrv_ct handle) const {
    const auto found = serviceHandles.find(handle);
    return found == serviceHandles.end() ? nullptr : &found->second;
}

bool SimServer::DropServiceHandle(CTsrv_ct handle) { return serviceHandles.erase(handle) == 1; }

// ---- Due work ---------------------------------------------------------------

void SimServer::ScheduleAt(CTuint32 tick, std::function<void()> work) {
    // An empty std::function would throw when Advance called it.
    if (!work) return;
    scheduled.push_back(DueWork{tick, nextOrder++, std::move(work)});
}

void SimServer::Advance(CTuint32 tick) {
    // Set before any work runs, so ScheduleAfter inside a work item counts from the new tick.
    now = tick;
    // Work still due when the bound is reached stays scheduled for the next Advance.
    for (std::size_t steps = 0; steps < kSimMaxSettleSteps; ++steps) {
        // The earliest item that has come: by tick, then by the order scheduled.
        auto due = scheduled.end();
        for (auto item = scheduled.begin(); item != scheduled.end(); ++item) {
            if (!HostTickReached(item->tick, now)) continue;
            // The signed difference keeps the order across the tick counter's wrap: for ticks 5
            // and 4294967290 it is 11, so the second counts as earlier. This holds while the ticks
            // are less than 2^31 apart.
            if (due == scheduled.end() || static_cast<CTint32>(item->tick - due->tick) < 0 ||
                (item->tick == due->tick && item->order < due->order)) {
                due = item;
            }
        }
        if (due == scheduled.end()) return;
        // Moved out and erased before the call, since the work may schedule more and reallocate
        // the vector, leaving the iterator dangling; each pass therefore searches afresh.
        std::function<void()> work = std::move(due->work);
        scheduled.erase(due);
        work();
    }
}

bool SimServer::NextDue(CTuint32 tick, CTuint32& wait) const {
    if (scheduled.empty()) return false;
    CTuint32 shortest = std::numeric_limits<CTuint32>::max();
    for (const DueWork& item : scheduled) {
        // Overdue work counts as 0: at tick 100, items at 90 and 130 give a wait of 0.
        const CTuint32 left = HostTickReached(item.tick, tick) ? 0 : HostTicksBetween(tick, item.tick);
        shortest = std::min(shortest, left);
    }
    wait = shortest;
    return true;
}
