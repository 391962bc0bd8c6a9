#pragma once

#include "serial/voiesserie.h"

#include <QList>
#include <QString>

class QGroupBox;

// The numbers of the ports that exist, in increasing order.
[[nodiscard]] QList<int> PortsExistants();

// Fills a group box with one radio button "COM<n>" per existing port, selects the one of
// comDefault (else the first) and records in NumeroCom[k] the port of item k - 1. The items
// fill rows of `colonnes` buttons.
void SetRS232RG(QGroupBox* RG, int comDefault, TNumeroCom& NumeroCom, int colonnes = 5);
// The selected item of a group filled by SetRS232RG; -1 when none.
[[nodiscard]] int indexRS232RG(const QGroupBox* RG);

// One instrument already placed on a channel: its name and port.
struct TPortChoisi {
    QString nom;
    int com = 0;
};
// The instrument's kind: its name without the quantity in brackets ("CONSORT C3010 (pH)" and
// "CONSORT C3010 (T)" are one device answering on one port).
[[nodiscard]] QString genreAppareil(const QString& nom);
// The port proposed for an instrument added to the channels `choisis`: the port of a chosen
// instrument of the same kind; else its own port when it exists and is free; else the first
// existing port no chosen instrument uses; else its own port when it exists; else the first
// existing port (0: none).
[[nodiscard]] int PortPropose(const QString& nom, int com, const QList<TPortChoisi>& choisis,
                              const QList<int>& existants);
// The warning for instruments of different kinds sharing a port (one line per port, with its
// device path); empty when there is none.
[[nodiscard]] QString ConflitsPorts(const QList<TPortChoisi>& choisis);
