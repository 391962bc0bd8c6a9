/*
 * Screen helpers for the windows: they scale button icons to the screen's resolution, open files
 * or addresses with the desktop, and make the dialogs' push buttons.
 */
#include "dialogs/ecran.h"

#include "base/dialogues.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QDesktopServices>
#include <QPushButton>
#include <QUrl>
#include <QWidget>

void AdapteEcran(QWidget* fenetre) {
    if (!fenetre) return;
    const int ppp = fenetre->logicalDpiY();
    // At 96 dots per inch nothing changes, and a reading of zero or below is ignored.
    if (ppp == 96 || ppp <= 0) return;
    // Icons are 20 pixels at 96 dpi and scale in proportion: at 144 dpi they become 30 by 30.
    const int hauteur = 20 * ppp / 96;
    // Icons are drawn at the device's pixel ratio; only their logical size follows the screen.
    for (QAbstractButton* bouton : fenetre->findChildren<QAbstractButton*>()) {
        // Buttons without an icon keep their icon size.
        if (!bouton->icon().isNull()) bouton->setIconSize(QSize(hauteur, hauteur));
    }
}

void OuvreDocument(QWidget* proprietaire, const QString& document) {
    Q_UNUSED(proprietaire);
    // A string containing "://" is taken as an address; anything else is taken as a local file
    // path.
    const QUrl url =
        document.contains(QStringLiteral("://")) ? QUrl(document) : QUrl::fromLocalFile(document);
    if (!QDesktopServices::openUrl(url))
        dialogues().erreur(QStringLiteral("Impossible d'accéder à ") + document);
}

QPushButton* Bouton(const QString& texte, const char* nom, QWidget* parent, QBoxLayout* boite) {
    auto* b = new QPushButton(texte, parent);
    b->setObjectName(QLatin1String(nom));
    b->setAutoDefault(false);
    if (boite) boite->addWidget(b);
    return b;
}
