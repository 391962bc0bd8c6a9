#include "display/modelegrille.h"

#include "acquisition/acquisition.h"

#include <algorithm>

TModeleGrille::TModeleGrille(const TAcquisition& acq, QObject* parent)
    : QAbstractTableModel(parent), acq_(acq) {}

int TModeleGrille::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : lignes_;
}

int TModeleGrille::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(noms_.size());
}

QVariant TModeleGrille::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    const int colonne = index.column();
    const int ligne = index.row();
    if (ligne < 2) return (ligne == 0 ? noms_ : unites_).value(colonne);
    const int i = ligne - 2;
    // Between a change of the store and its display the grid may be painted: only what both
    // hold is read.
    const TEchantillons& graphe = acq_.graphe;
    if (i >= std::min(echantillons_, graphe.NbrePoints)) return {};
    if (colonne == 0) return acq_.TexteAbscisse(i);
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
        Q_EMIT dataChanged(index(0, 0), index(std::min(lignes_, 2) - 1, apres - 1));
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, apres - 1);
    }
}

void TModeleGrille::Lignes(int total) {
    total = std::max(total, 2);
    if (total > lignes_) {
        beginInsertRows({}, lignes_, total - 1);
        lignes_ = total;
        endInsertRows();
    } else if (total < lignes_) {
        beginRemoveRows({}, total, lignes_ - 1);
        lignes_ = total;
        echantillons_ = std::min(echantillons_, lignes_ - 2);
        endRemoveRows();
    }
}

void TModeleGrille::Montre(int echantillons, int depuis) {
    echantillons = std::clamp(echantillons, 0, lignes_ - 2);
    const int avant = std::exchange(echantillons_, echantillons);
    const int premiere = std::max(std::min({depuis, echantillons, avant}), 0);
    const int derniere = std::max(echantillons, avant) - 1;
    if (premiere <= derniere && !noms_.isEmpty())
        Q_EMIT dataChanged(index(premiere + 2, 0), index(derniere + 2, int(noms_.size()) - 1),
                           {Qt::DisplayRole});
}
