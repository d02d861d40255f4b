// One simulated media server: its sessions, each with a queue of events and
// its pending transactions; the application services registered with it;
// work that falls due at a tick of its clock; and the handler that answers
// requests sent to it. Sessions and services are named by the handles that
// the client library issued for them. The model does no checking of its
// callers' arguments beyond what it needs to stay whole: the library
// validates first.
#pragma once

#include "ct_types.h"
#include "platform/mediasim/data_sets.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The most events one session's queue holds; posting to a full queue fails.
inline constexpr std::size_t kSimMaxQueuedEvents = 4096;
// The most pending transactions of one session.
inline constexpr std::size_t kSimMaxPendingTransactions = 4096;
// The most application services registered with one server, and the most
// service handles its sessions may hold at once.
inline constexpr std::size_t kSimMaxServices = 1024;
inline constexpr std::size_t kSimMaxServiceHandles = 65536;
// The most items of due work that one Settle runs, so that work that keeps
// scheduling itself at the present tick cannot hold the caller for ever.
inline constexpr std::size_t kSimMaxSettleSteps = 100000;

// A new transaction ID: unique in the process (until 2^32 - 1 have been
// issued) and never 0.
CTuint32 SimNextTranID();
// A new number for an object the model makes (a service handle): from the
// model's own counter, never 0; 0 once every number has been issued.
CTuint32 SimNextObjectID();

// An event on a session's queue: the fields of the transaction record that
// it fills when taken (sessionID and sessionACT come from the session), and
// the data entries it carries.
struct SimEvent {
    CTkey eventID = 0;
    CTkey qualifier = 0;
    CTuint32 objectID = 0;
    CTuint32 objectClass = 0;
    CTuint32 status = CT_statusOK;
    CTerror error = 0;
    CTuint32 suberror = 0;
    CTuint32 tranID = 0;
    CTuint32 msgType = 0;
    SimSet data;              // none when empty
    bool completion = false;  // it completes the pending transaction tranID of its session
};

// The completion of a call about an object: CT_statusOK, or CT_statusFail
// with the error.
SimEvent SimCompletionOf(CTkey eventID, CTuint32 objectID, CTuint32 objectClass, CTerror error = 0);

// A transaction of a session started in asynchronous mode whose completion
// has not been taken from the queue yet.
struct SimTransaction {
    CTuint32 tranID = 0;
    CTuint32 objectID = 0;
    CTuint32 objectClass = 0;
    // Its completion event is on the queue (else the work is still running).
    bool completed = false;
    // Stops the work behind a running transaction (a channel's command, say);
    // called when the transaction is stopped or its session closes. May be
    // empty.
    std::function<void()> onStop;
};

class SimSession {
public:
    SimSession(CTses_ct sessionHandle, CTuint32 sessionAct, SimSet sessionParameters);
    virtual ~SimSession();
    SimSession(const SimSession&) = delete;
    SimSession& operator=(const SimSession&) = delete;

    CTses_ct Handle() const { return handle; }
    CTuint32 Act() const { return act; }
    // The session's parameters.
    SimSet& Parameters() { return parameters; }
    const SimSet& Parameters() const { return parameters; }

    // The queue, first in first out.
    bool QueueFull() const { return queue.size() >= kSimMaxQueuedEvents; }
    std::size_t QueueLength() const { return queue.size(); }
    // Puts the event behind the others; false (and the event is dropped)
    // when the queue is full.
    bool Post(SimEvent event);
    // The first event, or null when the queue is empty.
    const SimEvent* Front() const { return queue.empty() ? nullptr : &queue.front(); }
    // Takes the first event off the queue (the queue must not be empty); a
    // completion ends its pending transaction.
    SimEvent TakeFront();
    // Puts an event just taken back at the front of the queue, a completion
    // with its transaction pending again (its work is over).
    void Restore(SimEvent event);

    // Pending transactions.
    bool TransactionsFull() const { return pending.size() >= kSimMaxPendingTransactions; }
    // Records a running transaction; false when its ID is 0 or pending already,
    // or the bound is reached.
    bool Begin(SimTransaction transaction);
    // Puts the completion of a running transaction on the queue (its tranID
    // and completion mark are set here); false when the transaction is not
    // running or the queue is full.
    bool Complete(CTuint32 tranID, SimEvent event);
    bool IsPending(CTuint32 tranID) const { return pending.count(tranID) != 0; }
    const SimTransaction* FindTransaction(CTuint32 tranID) const;
    // Cancels a pending transaction: a completed one loses its completion
    // event, a running one has its work stopped. False when not pending.
    bool Stop(CTuint32 tranID);
    // Takes the completion event of a completed transaction off the queue,
    // wherever it stands, and ends the transaction (a call that waited for
    // its own work); false, and nothing changes, when there is none queued.
    bool TakeCompletion(CTuint32 tranID, SimEvent& event);
    // Stops every pending transaction and drops the queue.
    void Close();

private:
    const CTses_ct handle;
    const CTuint32 act;
    SimSet parameters;
    std::deque<SimEvent> queue;
    std::map<CTuint32, SimTransaction> pending;  // by tranID
};

// What a request handler answers: the status of the request, and the error
// and sub-error of a failure.
struct SimRequestOutcome {
    CTuint32 status = CT_statusOK;
    CTerror error = 0;
    CTuint32 suberror = 0;
};

// A request sent to a server: the session it came through, the target it
// names (a channel), the request symbol, its entries, and the reply's
// entries, which the handler fills.
struct SimRequest {
    CTses_ct session = 0;
    std::string target;
    CTkey request = 0;
    SimSet entries;
};

class SimServer;

// Answers the requests sent to one server (the board simulator, say).
class SimRequestHandler {
public:
    virtual ~SimRequestHandler() = default;
    virtual SimRequestOutcome HandleRequest(SimServer& server, const SimRequest& request, SimSet& reply) = 0;
};

// A service handle that a session holds: the ASI it was found under.
struct SimServiceHandle {
    CTsrv_ct handle = 0;
    CTses_ct session = 0;  // the session that found it
    std::string asi;
};

class SimServer {
public:
    explicit SimServer(std::string serverName);
    virtual ~SimServer();
    SimServer(const SimServer&) = delete;
    SimServer& operator=(const SimServer&) = delete;

    const std::string& Name() const { return name; }

    // What the server did since it started, for the administration counters.
    struct Counts {
        CTuint32 sessionsOpened = 0;
        CTuint32 eventsPosted = 0;           // by PostEvent (news of groups: disconnects, ...)
        CTuint32 transactionsCompleted = 0;  // by CompleteTransaction (commands completed)
        CTuint32 groupsCreated = 0;          // on the board's channels, by any means
        CTuint32 callsOffered = 0;           // by the board's GenerateInbound
    } counts;

    // Sessions.
    SimSession* OpenSession(CTses_ct handle, CTuint32 act, SimSet parameters);
    SimSession* FindSession(CTses_ct handle);
    std::size_t SessionCount() const { return sessions.size(); }
    // Closes the session: its transactions are stopped, its queue dropped,
    // the services it registered unregistered and the service handles it held
    // dropped. Answers those handles, for the library to release; nothing for
    // a session of another server.
    std::vector<CTsrv_ct> CloseSession(CTses_ct handle);

    // Heard after a session has closed (its transactions stopped, its
    // services gone), in the order added; answers the listener's number for
    // RemoveCloseListener.
    std::uint64_t AddCloseListener(std::function<void(CTses_ct)> listener);
    void RemoveCloseListener(std::uint64_t number);

    // Events from the server's side: on the session's queue; false when the
    // session is not here or its queue is full.
    bool PostEvent(CTses_ct session, SimEvent event);
    // Completes a running transaction of the session with the event.
    bool CompleteTransaction(CTses_ct session, CTuint32 tranID, SimEvent event);

    // Application services: the ASI names registered, each by one session.
    // Each answers 0 or the error symbol of the refusal.
    CTerror RegisterService(CTses_ct session, const std::string& asi);
    CTerror UnregisterService(CTses_ct session, const std::string& asi);
    // The session that registered the ASI, or 0.
    CTses_ct ServiceOwner(const std::string& asi) const;
    // Records a handle that a session got for a registered ASI.
    CTerror AddServiceHandle(CTsrv_ct handle, CTses_ct session, const std::string& asi);
    const SimServiceHandle* FindServiceHandle(CTsrv_ct handle) const;
    bool DropServiceHandle(CTsrv_ct handle);

    // Due work. The server's clock stands at the tick of its last Advance; a
    // work item runs at the first Advance to or past its tick, earlier ticks
    // first, items of one tick in the order scheduled.
    CTuint32 Now() const { return now; }
    void ScheduleAt(CTuint32 tick, std::function<void()> work);
    void ScheduleAfter(CTuint32 milliseconds, std::function<void()> work) {
        ScheduleAt(now + milliseconds, std::move(work));
    }
    // Moves the clock to the tick and runs the work due by then (at most
    // kSimMaxSettleSteps items, work scheduled meanwhile included).
    void Advance(CTuint32 tick);
    // Runs the work due at the present tick.
    void Settle() { Advance(now); }
    // The milliseconds from the tick until the earliest work falls due (0
    // when it is due already); false when nothing is scheduled.
    bool NextDue(CTuint32 tick, CTuint32& wait) const;
    std::size_t ScheduledCount() const { return scheduled.size(); }

    // The request handler; null when none is registered (requests fail).
    void SetRequestHandler(std::unique_ptr<SimRequestHandler> handler) { requestHandler = std::move(handler); }
    SimRequestHandler* RequestHandler() const { return requestHandler.get(); }

private:
    struct DueWork {
        CTuint32 tick;
        std::uint64_t order;
        std::function<void()> work;
    };

    const std::string name;
    std::map<CTses_ct, std::unique_ptr<SimSession>> sessions;
    std::map<std::string, CTses_ct> services;             // ASI -> registering session
    std::map<CTsrv_ct, SimServiceHandle> serviceHandles;  // by handle
    CTuint32 now;
    std::uint64_t nextOrder = 0;
    std::vector<DueWork> scheduled;
    std::uint64_t nextListener = 1;
    std::map<std::uint64_t, std::function<void(CTses_ct)>> closeListeners;
    // Last: the handler (a board) goes first and may still remove its listener.
    std::unique_ptr<SimRequestHandler> requestHandler;
};
