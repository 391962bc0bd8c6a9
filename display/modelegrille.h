#pragma once

#include <QAbstractTableModel>
#include <QStringList>

class TAcquisition;

// The grid's cells read from the engine's store as they are painted: however long the run,
// the rows hold no text of their own. Row 0 holds the symbols and row 1 the units (shown in
// the column header); the samples follow from row 2, the abscissa in column 0 and channel v in
// v + 1, and rows below them stay empty, as the grid keeps a few ready. A row stands for one
// sample of the run: when a continuous run's store lets its oldest samples go, the rows of the
// new ones are added below and those of the samples gone stay, empty, until Recale().
class TModeleGrille final : public QAbstractTableModel {
    Q_OBJECT

public:
    TModeleGrille(const TAcquisition& acq, QObject* parent);

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation,
                                      int role) const override;

    // One column per name, the abscissa first.
    void Colonnes(const QStringList& noms, const QStringList& unites);
    // The grid's row count, fixed rows included.
    void Lignes(int total);
    // Shows the store, whose samples from index `depuis` on have changed. True when rows were
    // added to make room (the grid then scrolls).
    bool Montre(int depuis);
    // The rows of the samples the store has let go leave the grid.
    void Recale();
    // No sample rows, whatever the store holds.
    void Vide();
    // The sample rows, those of the samples gone included.
    [[nodiscard]] int echantillons() const { return echantillons_; }

private:
    // Samples gone from the store whose rows are still there.
    [[nodiscard]] int partis() const;

    const TAcquisition& acq_;
    QStringList noms_;
    QStringList unites_;
    int lignes_ = 16;
    int echantillons_ = 0;
    // The run's sample number of row 2.
    qint64 origine_ = 0;
};
