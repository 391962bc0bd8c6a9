#pragma once

#include "base/reglages.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QSpinBox;

// "Classe": whether this bench publishes to the class broker, where and under which name. It
// edits a TReglagesClasse and nothing else; the window applies it.
class TClasseDlg : public QDialog {
    Q_OBJECT

public:
    explicit TClasseDlg(const TReglagesClasse& reglages, QWidget* parent = nullptr);
    [[nodiscard]] TReglagesClasse reglages() const;

private:
    QCheckBox* actif_;
    QLineEdit* hote_;
    QSpinBox* port_;
    QLineEdit* banc_;
    QLineEdit* utilisateur_;
    QLineEdit* motDePasse_;
    QCheckBox* tls_;
    QLineEdit* fichierCA_;
};
