/*
 * Helpers for choosing serial ports: they list the existing ports, fill a group box with one radio
 * button per port, read the selection back, propose a port for an added instrument and describe
 * ports shared by different kinds. SetRS232RG can be called again on the same box. It finds its
 * previous button group and buttons by object name and deletes them, and it reuses its path label,
 * so refilling does not stack widgets.
 */
#include "dialogs/setrs232rg.h"

#include "serial/tableports.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <algorithm>

QList<int> PortsExistants() {
    QList<int> ports;
    for (int n = 1; n <= TVoiesSerie::nbrePorts; ++n)
        if (PortExiste(n)) ports << n;
    return ports;
}

namespace {
const char* nomGroupe = "telmiraRS232RG";
const char* nomChemin = "telmiraCheminPort";
} // namespace

void SetRS232RG(QGroupBox* RG, int comDefault, TNumeroCom& NumeroCom, int colonnes) {
    // This keeps the row and column arithmetic below from dividing by zero.
    colonnes = std::max(colonnes, 1);
    if (!RG) return;
    // Deleting the old group also removes its idToggled connection to the path label.
    delete RG->findChild<QButtonGroup*>(QLatin1String(nomGroupe), Qt::FindDirectChildrenOnly);
    for (QRadioButton* b : RG->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
        delete b;
    auto* grille = qobject_cast<QGridLayout*>(RG->layout());
    // A grid is created only when the box has no layout. A box with some other layout gets its
    // buttons appended to that layout.
    if (!grille && !RG->layout()) grille = new QGridLayout(RG);
    auto* groupe = new QButtonGroup(RG);
    groupe->setObjectName(QLatin1String(nomGroupe));
    const QList<int> ports = PortsExistants();
    int selection = -1;
    for (int n : ports) {
        auto* bouton = new QRadioButton(QStringLiteral("COM%1").arg(n), RG);
        bouton->setToolTip(cheminPort(n));
        // k is the 1-based item number, and the button's id is k - 1, which is what indexRS232RG
        // returns. For example, with ports {1, 3, 4}, NumeroCom[1..3] = 1, 3, 4, and comDefault 3
        // selects id 1.
        const int k = int(groupe->buttons().size()) + 1;
        groupe->addButton(bouton, k - 1);
        if (grille)
            grille->addWidget(bouton, (k - 1) / colonnes, (k - 1) % colonnes);
        else
            RG->layout()->addWidget(bouton);
        // NumeroCom[0] is not written here, and items beyond its size are not recorded.
        if (k < int(NumeroCom.size())) NumeroCom[k] = n;
        if (n == comDefault) selection = k - 1;
    }
    // The fallback is the first button. With no ports, button(0) is null and nothing is checked.
    if (selection < 0) selection = 0;
    // The device the selected number stands for, shown under the buttons.
    auto* chemin = RG->findChild<QLabel*>(QLatin1String(nomChemin), Qt::FindDirectChildrenOnly);
    if (!chemin) {
        chemin = new QLabel(RG);
        chemin->setObjectName(QLatin1String(nomChemin));
    }
    if (grille) grille->removeWidget(chemin);
    // The label goes in the row after the buttons and spans every column. With 7 ports and 5
    // columns, (7 + 4) / 5 = 2, so the buttons fill rows 0 and 1. With no ports it lands in row 0.
    if (grille)
        grille->addWidget(chemin, int(ports.size() + colonnes - 1) / colonnes, 0, 1, colonnes);
    else if (RG->layout())
        RG->layout()->addWidget(chemin);
    // The connection is made before the check at the end, so checking the selection fills the
    // label.
    QObject::connect(groupe, &QButtonGroup::idToggled, chemin, [chemin, groupe](int, bool coche) {
        if (!coche) return;
        const QAbstractButton* b = groupe->checkedButton();
        chemin->setText(b ? b->text() + QStringLiteral(" = ") + b->toolTip() : QString());
    });
    chemin->setText(ports.isEmpty() ? QStringLiteral("Aucun port série trouvé") : QString());
    if (QAbstractButton* b = groupe->button(selection)) b->setChecked(true);
}

int indexRS232RG(const QGroupBox* RG) {
    if (!RG) return -1;
    const auto* groupe =
        RG->findChild<QButtonGroup*>(QLatin1String(nomGroupe), Qt::FindDirectChildrenOnly);
    // checkedId is -1 when no button is checked.
    return groupe ? groupe->checkedId() : -1;
}

QString genreAppareil(const QString& nom) {
    // For example, "CONSORT C3010 (pH)" gives "CONSORT C3010".
    const qsizetype parenthese = nom.indexOf(QStringLiteral(" ("));
    return (parenthese < 0 ? nom : nom.left(parenthese)).trimmed();
}

int PortPropose(const QString& nom, int com, const QList<TPortChoisi>& choisis,
                const QList<int>& existants) {
    const QString genre = genreAppareil(nom);
    // The first instrument of the same kind whose port exists is the one that counts.
    for (const TPortChoisi& c : choisis)
        if (genreAppareil(c.nom) == genre && existants.contains(c.com)) return c.com;
    const auto libre = [&](int n) {
        return std::none_of(choisis.begin(), choisis.end(),
                            [n](const TPortChoisi& c) { return c.com == n; });
    };
    if (existants.contains(com) && libre(com)) return com;
    for (int n : existants)
        if (libre(n)) return n;
    // None free: its own port when it exists (the warning at the end names the sharing).
    if (existants.contains(com)) return com;
    return existants.isEmpty() ? 0 : existants.front();
}

QString ConflitsPorts(const QList<TPortChoisi>& choisis) {
    QStringList lignes;
    QList<int> vus;
    for (const TPortChoisi& c : choisis) {
        // Each port is reported at most once, and only when different kinds use it. Instruments of
        // one kind are expected to share a port.
        if (vus.contains(c.com)) continue;
        vus << c.com;
        QStringList genres;
        for (const TPortChoisi& autre : choisis)
            if (autre.com == c.com && !genres.contains(genreAppareil(autre.nom)))
                genres << genreAppareil(autre.nom);
        if (genres.size() > 1)
            lignes << QStringLiteral("COM%1 (%2) : %3 partagent ce port ; chacun doit avoir le "
                                     "sien.")
                          .arg(c.com)
                          .arg(cheminPort(c.com), genres.join(QStringLiteral(", ")));
    }
    return lignes.join(QLatin1Char('\n'));
}
