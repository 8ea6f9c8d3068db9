// ThreadSanitizer builds only (tools/test --tsan): the orderings between
// threads that Qt guarantees but the sanitizer cannot see, because Debian's
// Qt is not instrumented and its mutexes, semaphores and wait conditions work
// on futexes directly. Each edge below stands for one guarantee of Qt:
//
//  - A connection made happens before an emission that finds it (connections
//    are added under the sender's lock): released per sender after connect,
//    acquired when an emission begins. Our code connects to running threads'
//    objects, such as a thread's finished signal to its deleteLater.
//  - A signal's emission happens before the delivery of the queued calls it
//    posts (the receiving thread takes the call from the queue under the
//    queue's lock): released per sender when the emission begins, acquired
//    when a queued call from that sender is delivered. The sender may be
//    gone by then, and its keys with it: the emission also releases per
//    receiver of each call it queues (read from the sender's connection
//    lists, as the emission itself reads them), acquired at the delivery.
//  - A queued call that its receiver never ran is deleted, with the
//    connection's slot object or the posted functor it may hold last, when
//    the receiver is destroyed (~QObjectPrivate takes it from the queue
//    under the queue's lock): the queued posts, released per receiver, are
//    acquired in Qt's object-removal hook, which ~QObject calls before.
//  - A queued call that the sender waits for (Qt::BlockingQueuedConnection)
//    ends before the emission returns (the emitter waits on the call's
//    semaphore): released per sender after the delivery, acquired when the
//    emission ends.
//  - QMetaObject::invokeMethod and QObject::deleteLater post to the object:
//    the post happens before the delivery of the call or the deletion, and a
//    blocking invocation returns after the call ran. Released and acquired per
//    receiving object (also for a call the receiver drops, above); the
//    posting side is reached through the linker's --wrap of the calls our
//    code makes.
//  - A QThread's finished signal is emitted on the thread as its last act of
//    ours; QThread::wait, isFinished and isRunning report its end only after
//    it. Released through the signal (per thread object), acquired when those
//    calls say the thread has ended.
//  - A future's results and its end are reported under the future's mutex;
//    waiting for a result or the end, or being told the future finished
//    (directly or through a watcher's call-out event), comes after them.
//    Released and acquired per future, keyed by that mutex.
//  - A QtConcurrent task is started (reportStarted, then the thread pool's
//    start under the pool's lock) before the pool runs it, and its run asks
//    isCanceled first: released at reportStarted, acquired at isCanceled.
//    (isCanceled itself reads the future's state without the lock: over
//    others' calls of it this edge is wider than Qt's.)
//
// Each key is an address the sanitizer sees only as a synchronisation
// object, never as memory, and made without reading the object: the object's
// address for posts, one byte past it for the end of a blocking call, two for
// connections, three for the calls queued to the object (the sanitizer keeps
// them apart by the exact address and drops them when the object is
// freed). What the callbacks read of Qt's events, watchers and connection
// lists is read with the sanitizer's checks off: that is Qt's memory, written
// by Qt's own code.
#include <QtCore/private/qhooks_p.h>
#include <QtCore/private/qobject_p.h>
#include <QtCore/private/qthread_p.h>
#include <QCoreApplication>
#include <QEvent>
#include <QFutureInterface>
#include <QFutureWatcher>
#include <QObject>
#include <QThread>

#include <sanitizer/tsan_interface.h>

extern "C" void __tsan_ignore_thread_begin();
extern "C" void __tsan_ignore_thread_end();
extern "C" void AnnotateIgnoreSyncBegin(const char* file, int line);
extern "C" void AnnotateIgnoreSyncEnd(const char* file, int line);

namespace {

void* PostKey(const void* object) {
    return const_cast<void*>(object);
}

void* DoneKey(const void* object) {
    return static_cast<char*>(const_cast<void*>(object)) + 1;
}

void* ConnectKey(const QObject* sender) {
    return reinterpret_cast<char*>(const_cast<QObject*>(sender)) + 2;
}

void* QueuedKey(const QObject* receiver) {
    return reinterpret_cast<char*>(const_cast<QObject*>(receiver)) + 3;
}

void* FutureKey(const QFutureInterfaceBase* future) {
    return future->mutex();
}

// Releases the calls an emission of signal by sender queues, per receiver:
// the connections Qt's emission takes the queued path for (queued, blocking,
// or automatic to a receiver of another thread). The lists are read as the
// emission reads them, holding the sender's connection data; what is read
// is Qt's memory, and the count's change orders nothing of ours.
void ReleaseQueuedReceivers(QObject* sender, int signal) {
    using Private = QObjectPrivate;
    AnnotateIgnoreSyncBegin(__FILE__, __LINE__);
    __tsan_ignore_thread_begin();
    Private::ConnectionData* data = Private::get(sender)->connections.loadRelaxed();
    if (data != nullptr) {
        data->ref.ref();
        const Private::SignalVector* vector = data->signalVector.loadRelaxed();
        if (vector != nullptr) {
            const Qt::HANDLE self = QThread::currentThreadId();
            const Private::ConnectionList* list =
                signal < vector->count() ? &vector->at(signal) : &vector->at(-1);
            while (true) {
                for (Private::Connection* c = list->first.loadRelaxed(); c != nullptr;
                     c = c->nextConnectionList.loadRelaxed()) {
                    QObject* const receiver = c->receiver.loadRelaxed();
                    QThreadData* const thread = c->receiverThreadData.loadRelaxed();
                    if (receiver == nullptr || thread == nullptr) continue;
                    const bool queued = c->connectionType == Qt::QueuedConnection ||
                                        c->connectionType == Qt::BlockingQueuedConnection ||
                                        (c->connectionType == Qt::AutoConnection &&
                                         thread->threadId.loadRelaxed() != self);
                    if (!queued) continue;
                    __tsan_ignore_thread_end();
                    AnnotateIgnoreSyncEnd(__FILE__, __LINE__);
                    __tsan_release(QueuedKey(receiver));
                    AnnotateIgnoreSyncBegin(__FILE__, __LINE__);
                    __tsan_ignore_thread_begin();
                }
                if (list == &vector->at(-1)) break;
                list = &vector->at(-1);
            }
        }
        // The sender is alive while it emits: its data keeps a count of its own.
        data->ref.deref();
    }
    __tsan_ignore_thread_end();
    AnnotateIgnoreSyncEnd(__FILE__, __LINE__);
}

void SignalBegin(QObject* sender, int signal, void**) {
    __tsan_acquire(ConnectKey(sender));
    __tsan_release(PostKey(sender));
    ReleaseQueuedReceivers(sender, signal);
}

void SignalEnd(QObject* sender, int) {
    __tsan_acquire(DoneKey(sender));
    // The emission's direct calls are part of what a waiter for the sender's
    // thread (QThread::finished) sees.
    __tsan_release(PostKey(sender));
}

// The watcher's future, through its protected accessor.
struct WatcherPeek : QFutureWatcherBase {
    static const QFutureInterfaceBase& Future(const QFutureWatcherBase& watcher) {
        using Accessor = const QFutureInterfaceBase& (QFutureWatcherBase::*)() const;
        return (watcher.*static_cast<Accessor>(&WatcherPeek::futureInterface))();
    }
};

// The event being delivered by this thread's own resend below, which the
// callback lets through.
thread_local QEvent* t_resent = nullptr;

bool OnEvent(void** data) {
    auto* receiver = static_cast<QObject*>(data[0]);
    auto* event = static_cast<QEvent*>(data[1]);
    __tsan_ignore_thread_begin();
    const QEvent::Type type = event->type();
    const QObject* sender = nullptr;
    const QFutureInterfaceBase* future = nullptr;
    if (type == QEvent::MetaCall) {
        sender = static_cast<QAbstractMetaCallEvent*>(event)->sender();
    } else if (type == QEvent::FutureCallOut) {
        if (auto* watcher = qobject_cast<QFutureWatcherBase*>(receiver))
            future = &WatcherPeek::Future(*watcher);
    }
    __tsan_ignore_thread_end();
    switch (type) {
        case QEvent::MetaCall: {
            if (event == t_resent) return false;
            if (sender != nullptr) __tsan_acquire(PostKey(sender));
            __tsan_acquire(PostKey(receiver));
            __tsan_acquire(QueuedKey(receiver));
            // Delivered here, so that the end of the call is marked after it.
            QEvent* const outer = t_resent;
            t_resent = event;
            *static_cast<bool*>(data[2]) = QCoreApplication::sendEvent(receiver, event);
            t_resent = outer;
            if (sender != nullptr) __tsan_release(DoneKey(sender));
            __tsan_release(DoneKey(receiver));
            return true;
        }
        case QEvent::DeferredDelete:
            __tsan_acquire(PostKey(receiver));
            return false;
        case QEvent::FutureCallOut:
            if (future != nullptr) __tsan_acquire(FutureKey(future));
            return false;
        default:
            return false;
    }
}

QSignalSpyCallbackSet g_callbacks = {SignalBegin, nullptr, SignalEnd, nullptr};

QHooks::RemoveQObjectCallback g_previousRemove = nullptr;

void OnRemove(QObject* object) {
    __tsan_acquire(QueuedKey(object));
    if (g_previousRemove != nullptr) g_previousRemove(object);
}

// Installed before main, so that every program linked with this piece
// (test programs and the programs the tests start) has the edges from its
// first thread on.
struct Install {
    Install() {
        qt_register_signal_spy_callbacks(&g_callbacks);
        QInternal::registerCallback(QInternal::EventNotifyCallback, OnEvent);
        g_previousRemove =
            reinterpret_cast<QHooks::RemoveQObjectCallback>(qtHookData[QHooks::RemoveQObject]);
        qtHookData[QHooks::RemoveQObject] = reinterpret_cast<quintptr>(&OnRemove);
    }
} g_install;

}  // namespace

// The posting calls our code makes, wrapped by the linker (--wrap=<name>):
// __real_<name> is Qt's own.
extern "C" {

// QMetaObject::invokeMethodImpl(QObject*, QSlotObjectBase*, Qt::ConnectionType, void*)
bool __real__ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPv(
    QObject*, QtPrivate::QSlotObjectBase*, Qt::ConnectionType, void*);
bool __wrap__ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPv(
    QObject* object, QtPrivate::QSlotObjectBase* slot, Qt::ConnectionType type, void* ret) {
    // Held over the call, so that the call's functor is released here after
    // the delivery is known to have ended, not inside Qt's call.
    // The count is Qt's, changed unseen by Qt's own code: ours is kept out
    // of the sanitizer's view too.
    __tsan_ignore_thread_begin();
    slot->ref();
    __tsan_ignore_thread_end();
    __tsan_release(PostKey(object));
    __tsan_release(QueuedKey(object));
    const bool ok =
        __real__ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPv(
            object, slot, type, ret);
    __tsan_acquire(DoneKey(object));
    __tsan_ignore_thread_begin();
    slot->destroyIfLastRef();
    __tsan_ignore_thread_end();
    return ok;
}

// QMetaObject::invokeMethod(QObject*, const char*, Qt::ConnectionType,
// QGenericReturnArgument, QGenericArgument x 10)
bool __real__ZN11QMetaObject12invokeMethodEP7QObjectPKcN2Qt14ConnectionTypeE22QGenericReturnArgument16QGenericArgumentS7_S7_S7_S7_S7_S7_S7_S7_S7_(
    QObject*, const char*, Qt::ConnectionType, QGenericReturnArgument, QGenericArgument,
    QGenericArgument, QGenericArgument, QGenericArgument, QGenericArgument, QGenericArgument,
    QGenericArgument, QGenericArgument, QGenericArgument, QGenericArgument);
bool __wrap__ZN11QMetaObject12invokeMethodEP7QObjectPKcN2Qt14ConnectionTypeE22QGenericReturnArgument16QGenericArgumentS7_S7_S7_S7_S7_S7_S7_S7_S7_(
    QObject* object, const char* member, Qt::ConnectionType type, QGenericReturnArgument ret,
    QGenericArgument a0, QGenericArgument a1, QGenericArgument a2, QGenericArgument a3,
    QGenericArgument a4, QGenericArgument a5, QGenericArgument a6, QGenericArgument a7,
    QGenericArgument a8, QGenericArgument a9) {
    __tsan_release(PostKey(object));
    __tsan_release(QueuedKey(object));
    const bool ok =
        __real__ZN11QMetaObject12invokeMethodEP7QObjectPKcN2Qt14ConnectionTypeE22QGenericReturnArgument16QGenericArgumentS7_S7_S7_S7_S7_S7_S7_S7_S7_(
            object, member, type, ret, a0, a1, a2, a3, a4, a5, a6, a7, a8, a9);
    __tsan_acquire(DoneKey(object));
    return ok;
}

// QObject::connectImpl(...), QObject::connect(sender, "signal", receiver,
// "method", type), QObject::connect(sender, QMetaMethod, receiver,
// QMetaMethod, type). They return a C++ class, as Qt's own do: the names are
// C, the calls C++.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wreturn-type-c-linkage"
#endif
QMetaObject::Connection
__real__ZN7QObject11connectImplEPKS_PPvS1_S3_PN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPKiPK11QMetaObject(
    const QObject*, void**, const QObject*, void**, QtPrivate::QSlotObjectBase*, Qt::ConnectionType,
    const int*, const QMetaObject*);
QMetaObject::Connection
__wrap__ZN7QObject11connectImplEPKS_PPvS1_S3_PN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPKiPK11QMetaObject(
    const QObject* sender, void** signal, const QObject* receiver, void** slot,
    QtPrivate::QSlotObjectBase* slotObject, Qt::ConnectionType type, const int* types,
    const QMetaObject* senderMetaObject) {
    QMetaObject::Connection connection =
        __real__ZN7QObject11connectImplEPKS_PPvS1_S3_PN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPKiPK11QMetaObject(
            sender, signal, receiver, slot, slotObject, type, types, senderMetaObject);
    if (sender != nullptr) __tsan_release(ConnectKey(sender));
    return connection;
}
QMetaObject::Connection __real__ZN7QObject7connectEPKS_PKcS1_S3_N2Qt14ConnectionTypeE(
    const QObject*, const char*, const QObject*, const char*, Qt::ConnectionType);
QMetaObject::Connection __wrap__ZN7QObject7connectEPKS_PKcS1_S3_N2Qt14ConnectionTypeE(
    const QObject* sender, const char* signal, const QObject* receiver, const char* method,
    Qt::ConnectionType type) {
    QMetaObject::Connection connection =
        __real__ZN7QObject7connectEPKS_PKcS1_S3_N2Qt14ConnectionTypeE(sender, signal, receiver,
                                                                      method, type);
    if (sender != nullptr) __tsan_release(ConnectKey(sender));
    return connection;
}
QMetaObject::Connection __real__ZN7QObject7connectEPKS_RK11QMetaMethodS1_S4_N2Qt14ConnectionTypeE(
    const QObject*, const QMetaMethod&, const QObject*, const QMetaMethod&, Qt::ConnectionType);
QMetaObject::Connection __wrap__ZN7QObject7connectEPKS_RK11QMetaMethodS1_S4_N2Qt14ConnectionTypeE(
    const QObject* sender, const QMetaMethod& signal, const QObject* receiver,
    const QMetaMethod& method, Qt::ConnectionType type) {
    QMetaObject::Connection connection =
        __real__ZN7QObject7connectEPKS_RK11QMetaMethodS1_S4_N2Qt14ConnectionTypeE(
            sender, signal, receiver, method, type);
    if (sender != nullptr) __tsan_release(ConnectKey(sender));
    return connection;
}
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

// QObject::deleteLater()
void __real__ZN7QObject11deleteLaterEv(QObject*);
void __wrap__ZN7QObject11deleteLaterEv(QObject* object) {
    __tsan_release(PostKey(object));
    __real__ZN7QObject11deleteLaterEv(object);
}

// QThread::wait(QDeadlineTimer), QThread::wait(unsigned long)
bool __real__ZN7QThread4waitE14QDeadlineTimer(QThread*, QDeadlineTimer);
bool __wrap__ZN7QThread4waitE14QDeadlineTimer(QThread* thread, QDeadlineTimer deadline) {
    const bool ended = __real__ZN7QThread4waitE14QDeadlineTimer(thread, deadline);
    if (ended) __tsan_acquire(PostKey(thread));
    return ended;
}
bool __real__ZN7QThread4waitEm(QThread*, unsigned long);
bool __wrap__ZN7QThread4waitEm(QThread* thread, unsigned long ms) {
    const bool ended = __real__ZN7QThread4waitEm(thread, ms);
    if (ended) __tsan_acquire(PostKey(thread));
    return ended;
}

// QThread::isFinished() const, QThread::isRunning() const
bool __real__ZNK7QThread10isFinishedEv(const QThread*);
bool __wrap__ZNK7QThread10isFinishedEv(const QThread* thread) {
    const bool finished = __real__ZNK7QThread10isFinishedEv(thread);
    if (finished) __tsan_acquire(PostKey(thread));
    return finished;
}
bool __real__ZNK7QThread9isRunningEv(const QThread*);
bool __wrap__ZNK7QThread9isRunningEv(const QThread* thread) {
    const bool running = __real__ZNK7QThread9isRunningEv(thread);
    if (!running) __tsan_acquire(PostKey(thread));
    return running;
}

// QFutureInterfaceBase::reportFinished(), reportResultsReady(int, int)
void __real__ZN20QFutureInterfaceBase14reportFinishedEv(QFutureInterfaceBase*);
void __wrap__ZN20QFutureInterfaceBase14reportFinishedEv(QFutureInterfaceBase* future) {
    __tsan_release(FutureKey(future));
    __real__ZN20QFutureInterfaceBase14reportFinishedEv(future);
}
void __real__ZN20QFutureInterfaceBase18reportResultsReadyEii(QFutureInterfaceBase*, int, int);
void __wrap__ZN20QFutureInterfaceBase18reportResultsReadyEii(QFutureInterfaceBase* future,
                                                             int begin, int end) {
    __tsan_release(FutureKey(future));
    __real__ZN20QFutureInterfaceBase18reportResultsReadyEii(future, begin, end);
}

// QFutureInterfaceBase::reportStarted(), isCanceled() const
void __real__ZN20QFutureInterfaceBase13reportStartedEv(QFutureInterfaceBase*);
void __wrap__ZN20QFutureInterfaceBase13reportStartedEv(QFutureInterfaceBase* future) {
    __tsan_release(FutureKey(future));
    __real__ZN20QFutureInterfaceBase13reportStartedEv(future);
}
bool __real__ZNK20QFutureInterfaceBase10isCanceledEv(const QFutureInterfaceBase*);
bool __wrap__ZNK20QFutureInterfaceBase10isCanceledEv(const QFutureInterfaceBase* future) {
    __tsan_acquire(FutureKey(future));
    return __real__ZNK20QFutureInterfaceBase10isCanceledEv(future);
}

// QFutureInterfaceBase::waitForResult(int), waitForFinished(),
// isFinished() const, isResultReadyAt(int) const
void __real__ZN20QFutureInterfaceBase13waitForResultEi(QFutureInterfaceBase*, int);
void __wrap__ZN20QFutureInterfaceBase13waitForResultEi(QFutureInterfaceBase* future, int index) {
    __real__ZN20QFutureInterfaceBase13waitForResultEi(future, index);
    __tsan_acquire(FutureKey(future));
}
void __real__ZN20QFutureInterfaceBase15waitForFinishedEv(QFutureInterfaceBase*);
void __wrap__ZN20QFutureInterfaceBase15waitForFinishedEv(QFutureInterfaceBase* future) {
    __real__ZN20QFutureInterfaceBase15waitForFinishedEv(future);
    __tsan_acquire(FutureKey(future));
}
bool __real__ZNK20QFutureInterfaceBase10isFinishedEv(const QFutureInterfaceBase*);
bool __wrap__ZNK20QFutureInterfaceBase10isFinishedEv(const QFutureInterfaceBase* future) {
    const bool finished = __real__ZNK20QFutureInterfaceBase10isFinishedEv(future);
    if (finished) __tsan_acquire(FutureKey(future));
    return finished;
}
bool __real__ZNK20QFutureInterfaceBase15isResultReadyAtEi(const QFutureInterfaceBase*, int);
bool __wrap__ZNK20QFutureInterfaceBase15isResultReadyAtEi(const QFutureInterfaceBase* future,
                                                          int index) {
    const bool ready = __real__ZNK20QFutureInterfaceBase15isResultReadyAtEi(future, index);
    if (ready) __tsan_acquire(FutureKey(future));
    return ready;
}

}  // extern "C"
