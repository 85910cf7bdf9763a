// What the contracts windows use of the period collection docot, which the budget keeps above them: an interface
// src/app wires to the main window's getdocd, so this folder never includes the budget's headers.
#pragma once

#include <QDate>
#include <QString>
#include <functional>

namespace contracts {

class PeriodCollection {
public:
    virtual ~PeriodCollection() = default;
    // Rebuilds docot (Twnd_main.getdocd): kind 1 expenses, 2 receipts, 3 both; contract and stage -1 for any;
    // `inWork` adds the requests in work of the period. Throws dbf::Error, leaving the previous docot.
    virtual void getdocd(int kind, qint64 contract, const QDate& first, const QDate& last, qint64 stage,
                         bool inWork) = 0;
    // Rebuilds docot for the payment schedule (Twnd_main.getdoc): kind 4 expenses, 5 receipts, from the archives
    // of the period; `budgetOnly` takes budget documents only. Throws dbf::Error, leaving the previous docot.
    virtual void getdoc(int kind, const QDate& first, const QDate& last, bool budgetOnly) = 0;
    // The folder docot is in.
    virtual QString folder() const = 0;
    // Where the collections that follow tell how far they have come: fn(done, total) as the sources are read;
    // an empty function for nowhere.
    void setProgress(std::function<void(int, int)> fn) { progress_ = std::move(fn); }

protected:
    const std::function<void(int, int)>& progress() const { return progress_; }

private:
    std::function<void(int, int)> progress_;
};

// Shows the progress of the collections made while it lives on a callback, as a window's bar.
class CollectionProgressShown {
public:
    CollectionProgressShown(PeriodCollection& collection, std::function<void(int, int)> fn) : collection_(collection)
    {
        collection_.setProgress(std::move(fn));
    }
    ~CollectionProgressShown() { collection_.setProgress({}); }
    CollectionProgressShown(const CollectionProgressShown&) = delete;
    CollectionProgressShown& operator=(const CollectionProgressShown&) = delete;

private:
    PeriodCollection& collection_;
};

} // namespace contracts
