#pragma once

#include "exchange/programmeanalyse.h"

#include <QDialog>

class QLineEdit;
class QListWidget;

// "Programme d'analyse": where the samples go, among the programs found on this machine, or a
// command the user types. It edits a choice and hands it back.
class TProgrammeAnalyseDlg : public QDialog {
    Q_OBJECT
public:
    TProgrammeAnalyseDlg(const QList<TProgrammeAnalyse>& trouves, const TChoixAnalyse& choix,
                         QWidget* parent = nullptr);
    [[nodiscard]] TChoixAnalyse choix() const;

    QListWidget* Liste = nullptr;
    QLineEdit* Commande = nullptr;
};
