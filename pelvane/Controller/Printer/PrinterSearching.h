#pragma once
// Finds printers on USB and on the network through the connection library,
// or lists the virtual printers, and keeps those of one printer group.
#include <QFuture>
#include <QList>

#include <functional>

#include "Controller/Printer/SearchingResult.h"

class JovConnectWrapper;
class QObject;

class PrinterSearching {
  public:
    /// How long the network search waits for answers.
    static constexpr int kNetworkTimeoutMs = 5000;
    /// Group that keeps every printer.
    static constexpr int kAllGroups = 2;
    /// What a search may take beyond its answer time: reading each found
    /// printer's identity.
    static constexpr int kExtraBoundMs = 5000;

    /// Bound to the connection library of the application folder.
    PrinterSearching();
    /// binding: not owned; may be null (every search is then empty).
    explicit PrinterSearching(JovConnectWrapper* binding);

    /// connector 0 USB, 1 network, any other value the virtual printers of
    /// the types 1 to 11. Unless group is 2, only printers of that group are
    /// kept. The device search runs on a thread of its own (never on the
    /// printer executor, which a call to a printer that does not answer may
    /// hold), bounded by the search time plus kExtraBoundMs, and is waited
    /// for: the window uses SearchAsync. Empty when it fails or gives no
    /// answer in time.
    QList<SearchingResult> Search(int connector, int group);
    /// The same search without waiting: done gets the printers (empty when
    /// it fails or gives no answer within the bound) on context's thread by
    /// a queued call, never once context is gone.
    void SearchAsync(int connector, int group, QObject* context,
                     std::function<void(QList<SearchingResult>)> done);
    /// The same search on the calling thread, bounded only by the library's
    /// own time-outs.
    QList<SearchingResult> SearchHere(int connector, int group) const;

    /// The model's search group (PrinterModels.h): the Zerin 1.0, 1.0A and
    /// Ultrafine are group 0, the Durano3400 vR, the Vemmo Tarsa XS, the
    /// engineering versions and no printer group 2, the others group 1.
    static int GroupOf(int printerType);

  private:
    /// SearchHere started on a pool thread; a search given up on runs to
    /// its end on its own.
    QFuture<QList<SearchingResult>> Start(int connector, int group);
    static QList<SearchingResult> SearchDevices(JovConnectWrapper* binding, int connector,
                                                int timeoutMs);
    static QList<SearchingResult> Kept(const QList<SearchingResult>& found, int group);

    JovConnectWrapper* binding_;
    int networkTimeoutMs_ = kNetworkTimeoutMs;
};
