#pragma once

// The radio groups and the quantities shared by the device configuration dialog's tabs and its
// reading and writing of the controls.
#include <QAbstractButton>
#include <QButtonGroup>
#include <QGroupBox>
#include <QStringList>

namespace configdlg {
inline const QStringList grandeurs = {QStringLiteral("pH"),
                                      QStringLiteral("Tension"),
                                      QStringLiteral("Masse"),
                                      QStringLiteral("Absorbance"),
                                      QStringLiteral("Longueur d'onde"),
                                      QStringLiteral("Température"),
                                      QStringLiteral("Conductivité"),
                                      QStringLiteral("Volume"),
                                      QStringLiteral("Autre")};
constexpr int indexAutre = 8;
constexpr int indexVitesseDefaut = 6; // 19200

inline QButtonGroup* boutonsDe(const QGroupBox* RG) {
    return RG->findChild<QButtonGroup*>(QStringLiteral("boutons"), Qt::FindDirectChildrenOnly);
}

inline int indexRG(const QGroupBox* RG) {
    return boutonsDe(RG)->checkedId();
}

// An index outside the items leaves the group without a choice.
inline void choisitRG(QGroupBox* RG, int index) {
    QButtonGroup* groupe = boutonsDe(RG);
    if (QAbstractButton* b = groupe->button(index)) {
        b->setChecked(true);
        return;
    }
    groupe->setExclusive(false);
    for (QAbstractButton* b : groupe->buttons())
        b->setChecked(false);
    groupe->setExclusive(true);
}
} // namespace configdlg
