#pragma once

#include <QAbstractTableModel>
#include <QStringList>

class TAcquisition;

// The grid's cells read from the engine's store as they are painted: however long the run,
// the rows hold no text of their own. Row 0 holds the symbols and row 1 the units (shown in
// the column header); sample i is row i + 2, its abscissa in column 0 and channel v in v + 1.
// Rows below the samples stay empty, as the grid keeps a few ready.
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
    // The first `echantillons` samples of the store are shown; those from `depuis` on have
    // changed since they were last.
    void Montre(int echantillons, int depuis);
    [[nodiscard]] int echantillons() const { return echantillons_; }

private:
    const TAcquisition& acq_;
    QStringList noms_;
    QStringList unites_;
    int lignes_ = 16;
    int echantillons_ = 0;
};
