/*
 * Turns what the connection library finds into SearchingResult entries, or lists the virtual
 * models without touching the library. SearchHere does the work on the calling thread; Search and
 * SearchAsync run it for USB and network through Start on a pool thread and stop waiting after a
 * bound. Search blocks until then, while SearchAsync lets a future watcher and a timer compete. A
 * search that fails and one that finds nothing look the same to the caller: both give an empty
 * list.
 */
#include "Controller/Printer/PrinterSearching.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <QtConcurrent>

#include <functional>

#include "Common/JovConfigWrapper.h"
#include "Common/JovConnectWrapper.h"
#include "Controller/Printer/ActionSync.h"
#include "Controller/Printer/PrinterModels.h"

namespace {

// The field numbers handed to SearchDeviceInfo, so the values must stay as the library counts
// them.
enum DeviceField { FIELD_ADDRESS = 0, FIELD_SERIAL = 1, FIELD_MODEL = 2, FIELD_NICKNAME = 3 };

// A failed library start is logged and becomes a null binding. Device searches are then empty,
// while the virtual list still works because it does not use the binding.
JovConnectWrapper* BindLibrary() {
    try {
        return &JovConnectWrapper::Instance();
    } catch (const char* message) {
        qWarning() << message;
    }
    return nullptr;
}

// A model name the configuration library rejects by throwing gives PRINTER_NONE; the device stays
// in the list, and the group filter then decides whether it is kept.
PrinterType TypeOfModel(const QString& model) {
    try {
        const int type = JovConfigWrapper::Instance().toPrinterType(model);
        return PrinterModelOf(type).type;
    } catch (const char* message) {
        qWarning() << message;
    }
    return PRINTER_NONE;
}

// The call's result is not looked at: text it leaves unwritten comes back empty, which
// SearchDevices relies on to detect a missing serial number.
QString Field(JovConnectWrapper& binding, int connector, int index, int field) {
    QString text;
    binding.SearchDeviceInfo(connector, index, field, text);
    return text;
}

}  // namespace

PrinterSearching::PrinterSearching() : PrinterSearching(BindLibrary()) {}

PrinterSearching::PrinterSearching(JovConnectWrapper* binding) : binding_(binding) {}

int PrinterSearching::GroupOf(int printerType) {
    return PrinterModelOf(printerType).searchGroup;
}

QList<SearchingResult> PrinterSearching::Kept(const QList<SearchingResult>& found, int group) {
    if (group == kAllGroups) return found;
    QList<SearchingResult> kept;
    for (const SearchingResult& printer : found)
        if (GroupOf(printer.type) == group) kept.append(printer);
    return kept;
}

QList<SearchingResult> PrinterSearching::SearchHere(int connector, int group) const {
    QList<SearchingResult> found;
    if (connector == CONNECTOR_USB || connector == CONNECTOR_NETWORK) {
        found = SearchDevices(binding_, connector, networkTimeoutMs_);
    } else {
        // Reached for 2 or 3 alike, as whatever is not USB or network counts as virtual. Such
        // entries carry just a type and a connection.
        for (const PrinterModel& model : PrinterModels()) {
            if (!model.virtualInSearch) continue;
            SearchingResult virtualPrinter;
            virtualPrinter.type = model.type;
            virtualPrinter.connection = CONNECTOR_VIRTUAL;
            found.append(virtualPrinter);
        }
    }
    return Kept(found, group);
}

QFuture<QList<SearchingResult>> PrinterSearching::Start(int connector, int group) {
    // The task owns a copy: a search given up on may still run.
    const PrinterSearching searching = *this;
    return QtConcurrent::run(
        [searching, connector, group] { return searching.SearchHere(connector, group); });
}

QList<SearchingResult> PrinterSearching::Search(int connector, int group) {
    if (connector != CONNECTOR_USB && connector != CONNECTOR_NETWORK)
        return SearchHere(connector, group);
    if (binding_ == nullptr) return {};
    const QFuture<QList<SearchingResult>> search = Start(connector, group);
    // With the defaults this is 5000 + 5000 = 10000 ms, the answer time plus the time to read the
    // identities.
    const int boundMs = networkTimeoutMs_ + kExtraBoundMs;
    // The wait sleeps in 5 ms steps and handles no events, so the calling thread stands still for
    // up to the whole bound.
    QElapsedTimer waited;
    waited.start();
    while (!search.isFinished() && waited.elapsed() < boundMs) QThread::msleep(5);
    // Asked again after the loop, so that a search ending just as the time runs out still counts.
    // Calling result() on an unfinished future would block past the bound.
    if (!search.isFinished()) {
        qWarning() << "Printer search: no answer within" << boundMs << "ms";
        return {};
    }
    return search.result();
}

void PrinterSearching::SearchAsync(int connector, int group, QObject* context,
                                   std::function<void(QList<SearchingResult>)> done) {
    // Even an answer known at once is queued, so done does not run inside SearchAsync and the
    // caller can finish its own set-up first.
    const auto answer = [context, done](QList<SearchingResult> found) {
        QMetaObject::invokeMethod(
            context, [done, found] { done(found); }, Qt::QueuedConnection);
    };
    if (connector != CONNECTOR_USB && connector != CONNECTOR_NETWORK) {
        answer(SearchHere(connector, group));
        return;
    }
    if (binding_ == nullptr) {
        answer({});
        return;
    }
    // The search and its bound race; the first to end answers.
    auto* watcher = new QFutureWatcher<QList<SearchingResult>>(context);
    // The timer belongs to the watcher and the watcher to context, so deleting context ends both
    // and done is not called. As children of context they need SearchAsync to be called on
    // context's thread.
    auto* bound = new QTimer(watcher);
    bound->setSingleShot(true);
    const int boundMs = networkTimeoutMs_ + kExtraBoundMs;
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, bound, done] {
        bound->stop();
        const QList<SearchingResult> found = watcher->result();
        watcher->deleteLater();
        done(found);
    });
    // Disconnecting the watcher keeps its finished handler from running before the deferred
    // deletion, which would call done a second time. Deleting a watcher does not stop its future.
    QObject::connect(bound, &QTimer::timeout, watcher, [watcher, done, boundMs] {
        qWarning() << "Printer search: no answer within" << boundMs << "ms";
        // The search runs to its end on its own; its result is dropped.
        watcher->disconnect();
        watcher->deleteLater();
        done({});
    });
    // The future is set after the signals are connected; a search that ended very quickly could
    // otherwise finish unnoticed.
    watcher->setFuture(Start(connector, group));
    bound->start(boundMs);
}

QList<SearchingResult> PrinterSearching::SearchDevices(JovConnectWrapper* binding, int connector,
                                                       int timeoutMs) {
    if (binding == nullptr) return {};
    // The device list, not the count query alone: only the list opens each
    // node and reads its identity, model and nickname. Not through the
    // executor: the search takes no part of the chosen connection.
    QStringList ids;
    if (binding->SearchDeviceList(connector, ids, timeoutMs) != 0) return {};
    QList<SearchingResult> found;
    // The position in ids is also the index by which the library is asked for a device's fields,
    // so skipped devices must not shift i.
    for (int i = 0; i < ids.size(); ++i) {
        SearchingResult printer;
        printer.serialNumber = Field(*binding, connector, i, FIELD_SERIAL);
        // A node whose identity could not be read (an answer naming a dead
        // port) is no printer to list.
        if (printer.serialNumber.isEmpty()) {
            qWarning() << "Printer search: no identity from" << ids.value(i);
            continue;
        }
        // A USB device is addressed by its serial number, so no address is asked for.
        printer.address = connector == CONNECTOR_USB ? printer.serialNumber
                                                     : Field(*binding, connector, i, FIELD_ADDRESS);
        printer.type = TypeOfModel(Field(*binding, connector, i, FIELD_MODEL));
        printer.name = Field(*binding, connector, i, FIELD_NICKNAME);
        printer.connection = ConnectorType(connector);
        found.append(printer);
    }
    return found;
}
