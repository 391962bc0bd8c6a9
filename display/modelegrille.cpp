/*
 * Maps the grid's rows to the run's samples without storing any text. origine_ is the run's sample
 * number of row 2, and partis() counts how many samples the store has let go since then; data()
 * subtracts it from a row's number to find the store index. Montre is called after the store
 * changes: it grows the row count ahead of the samples and signals the changed range. Vide blanks
 * the sample rows, and Recale removes the rows of samples gone and moves origine_ so row 2 shows
 * the oldest stored sample again. Colonnes and Lignes wrap their changes in Qt's begin/end insert
 * and remove calls.
 */
#include "display/modelegrille.h"

#include "acquisition/acquisition.h"

#include <algorithm>

TModeleGrille::TModeleGrille(const TAcquisition& acq, QObject* parent)
    : QAbstractTableModel(parent), acq_(acq) {}

int TModeleGrille::rowCount(const QModelIndex& parent) const {
    // The table is flat: only the invisible root has rows or columns.
    return parent.isValid() ? 0 : lignes_;
}

int TModeleGrille::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(noms_.size());
}

int TModeleGrille::partis() const {
    // Clamped at 0 so a count of samples let go that has fallen below origine_, as at the start of
    // a new run, never gives a negative shift.
    return int(std::max<qint64>(acq_.echantillonsDecales() - origine_, 0));
}

QVariant TModeleGrille::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    const int colonne = index.column();
    const int ligne = index.row();
    // Rows 0 and 1 give the symbols and the units; value() gives an empty text for a column past
    // the lists.
    if (ligne < 2) return (ligne == 0 ? noms_ : unites_).value(colonne);
    // Rows past the sample count are the spare rows and show nothing.
    if (ligne - 2 >= echantillons_) return {};
    // Between a change of the store and its display the grid may be painted: a row shows its
    // sample while the store has it, nothing once it is gone.
    const TEchantillons& graphe = acq_.graphe;
    // With origine_ at 0 and 100 samples let go, partis() is 100: row 102 reads store index 0,
    // while row 50 gives -52 and shows nothing.
    const int i = ligne - 2 - partis();
    if (i < 0 || i >= graphe.NbrePoints) return {};
    if (colonne == 0) return acq_.TexteAbscisse(i);
    // Columns past the store's channel count stay empty.
    if (colonne > graphe.NbreVoies) return {};
    return acq_.TexteValeur(colonne - 1, i);
}

QVariant TModeleGrille::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    if (section < 0 || section >= noms_.size()) return {};
    return noms_.at(section) + QLatin1Char('\n') + unites_.value(section);
}

void TModeleGrille::Colonnes(const QStringList& noms, const QStringList& unites) {
    const int avant = int(noms_.size());
    const int apres = int(noms.size());
    if (apres > avant) {
        // Columns are only added or removed at the end, so the existing ones keep their index.
        beginInsertColumns({}, avant, apres - 1);
        noms_ = noms;
        unites_ = unites;
        endInsertColumns();
    } else if (apres < avant) {
        beginRemoveColumns({}, apres, avant - 1);
        noms_ = noms;
        unites_ = unites;
        endRemoveColumns();
    } else {
        noms_ = noms;
        unites_ = unites;
    }
    if (apres > 0) {
        // Rows 0 and 1 and the header show the names and units, so both are refreshed even when
        // the column count is unchanged.
        Q_EMIT dataChanged(index(0, 0), index(std::min(lignes_, 2) - 1, apres - 1));
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, apres - 1);
    }
}

void TModeleGrille::Lignes(int total) {
    // The grid never has fewer than its two fixed rows.
    total = std::max(total, 2);
    if (total > lignes_) {
        beginInsertRows({}, lignes_, total - 1);
        lignes_ = total;
        endInsertRows();
    } else if (total < lignes_) {
        beginRemoveRows({}, total, lignes_ - 1);
        lignes_ = total;
        // Shrinks the sample count with the rows, so data() never looks for a sample in a row that
        // was removed.
        echantillons_ = std::min(echantillons_, lignes_ - 2);
        endRemoveRows();
    }
}

bool TModeleGrille::Montre(int depuis) {
    const int n = acq_.graphe.NbrePoints;
    // A new run (its store empty, its count of samples gone back to 0) starts at row 2.
    if (n == 0 || acq_.echantillonsDecales() < origine_) origine_ = acq_.echantillonsDecales();
    const int echantillons = n + partis();
    // Grows once no spare row would be left below the last sample: 20 samples in 22 rows gives 22
    // < 23, and the grid goes to 36 rows, 14 of them spare.
    const bool grandit = lignes_ < echantillons + 3;
    if (grandit) Lignes(echantillons + 16);
    const int avant = std::exchange(echantillons_, echantillons);
    // The lowest of the first changed sample shifted to its row, the new count and the old one, so
    // a shrinking store also repaints rows now empty. Example: depuis 5, nothing gone, 10 before
    // and 8 now give samples 5 to 9, rows 7 to 11.
    const int premiere = std::max(std::min({depuis + partis(), echantillons, avant}), 0);
    const int derniere = std::max(echantillons, avant) - 1;
    if (premiere <= derniere && !noms_.isEmpty())
        Q_EMIT dataChanged(index(premiere + 2, 0), index(derniere + 2, int(noms_.size()) - 1),
                           {Qt::DisplayRole});
    return grandit;
}

void TModeleGrille::Vide() {
    // Every sample row now reads empty, as echantillons_ is 0, and origine_ takes the current
    // count of samples let go.
    origine_ = acq_.echantillonsDecales();
    const int avant = std::exchange(echantillons_, 0);
    if (avant > 0 && !noms_.isEmpty())
        Q_EMIT dataChanged(index(2, 0), index(avant + 1, int(noms_.size()) - 1), {Qt::DisplayRole});
}

void TModeleGrille::Recale() {
    const int p = partis();
    if (p <= 0) return;
    // At most the rows already shown are removed, from row 2 down; lignes_ drops by the same k,
    // and resetting origine_ brings partis() to 0.
    const int k = std::min(p, echantillons_);
    if (k > 0) beginRemoveRows({}, 2, k + 1);
    origine_ = acq_.echantillonsDecales();
    echantillons_ -= k;
    lignes_ -= k;
    if (k > 0) endRemoveRows();
}
