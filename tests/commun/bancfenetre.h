#pragma once

// The acquisition bench around the main window.
#include "display/cinetiquemain.h"

#include <QAbstractItemModel>
#include <QTableView>

inline TAcquisition& moteurDe(TCinetiqueMain& f) {
    return f.acq();
}

// The text the window's grid shows in a cell.
inline QString cellule(const TCinetiqueMain& f, int ligne, int colonne) {
    const QAbstractItemModel* m = f.Grid->model();
    return m->index(ligne, colonne).data().toString();
}

#include "bancacquisition.h"
