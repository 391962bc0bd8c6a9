/*
 * Finds the help pages shipped with the program and shows them in a non-modal dialog that browses
 * them, with contents, back and forward buttons. dossierAide searches the disk again on each call,
 * and aideDisponible, affiche and AfficheAide each call it, so pages added or removed are noticed
 * at the next use. AfficheAide keeps one TAideFenetre per top-level window, found again as a
 * direct child of that window. installeToucheAide binds F1 to AfficheAide. A topic is a page name,
 * optionally followed by "#section".
 */
#include "dialogs/aide.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

// The first candidate that holds an index.html wins, so the environment variable, listed first,
// overrides the others. cleanPath removes the "..": "/opt/t/bin/../share/telmira/aide" becomes
// "/opt/t/share/telmira/aide".
QString dossierAide() {
    const QString programme = QCoreApplication::applicationDirPath();
    QStringList candidats;
    if (const QString env = qEnvironmentVariable("TELMIRA_AIDE"); !env.isEmpty()) candidats << env;
    candidats << programme + QStringLiteral("/aide")
              << programme + QStringLiteral("/../share/telmira/aide");
#ifdef TELMIRA_AIDE_INSTALLEE
    candidats << QStringLiteral(TELMIRA_AIDE_INSTALLEE);
#endif
    for (const QString& d : std::as_const(candidats))
        if (QFileInfo::exists(d + QStringLiteral("/index.html"))) return QDir::cleanPath(d);
    return {};
}

bool aideDisponible() {
    return !dossierAide().isEmpty();
}

QString sujetAide(int numero) {
    // Any number not listed here falls to the contents page; for example 7 gives "index".
    switch (numero) {
    case 4:
        return sujets::modes;
    case 9:
    case 14:
        return sujets::appareil;
    case 12:
    case 13:
        return sujets::burette;
    default:
        return sujets::sommaire;
    }
}

TAideFenetre::TAideFenetre(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AideFenetre"));
    setWindowTitle(QStringLiteral("Aide - Acquisition Telmira"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::WindowMinMaxButtonsHint, true);
    // Non-modal, so the calling window stays usable while the help is read.
    setModal(false);
    auto* pile = new QVBoxLayout(this);
    auto* barre = new QHBoxLayout;
    auto* sommaire = new QToolButton(this);
    sommaire->setText(QStringLiteral("Sommaire"));
    precedent_ = new QToolButton(this);
    precedent_->setText(QStringLiteral("◀ Précédent"));
    suivant_ = new QToolButton(this);
    suivant_->setText(QStringLiteral("Suivant ▶"));
    barre->addWidget(sommaire);
    barre->addWidget(precedent_);
    barre->addWidget(suivant_);
    barre->addStretch(1);
    pile->addLayout(barre);

    navigateur_ = new QTextBrowser(this);
    navigateur_->setObjectName(QStringLiteral("AideTexte"));
    // Web links go to the desktop's browser; the pages' own links stay here.
    navigateur_->setOpenExternalLinks(true);
    pile->addWidget(navigateur_, 1);

    auto* fermer = new QPushButton(QStringLiteral("Fermer"), this);
    fermer->setAutoDefault(false);
    auto* bas = new QHBoxLayout;
    bas->addStretch(1);
    bas->addWidget(fermer);
    pile->addLayout(bas);

    // Both buttons start disabled because the browser has no history before the first setSource.
    // The two availability signals connected below then keep them in step.
    precedent_->setEnabled(false);
    suivant_->setEnabled(false);
    connect(sommaire, &QToolButton::clicked, this, [this] { affiche(sujets::sommaire); });
    connect(precedent_, &QToolButton::clicked, navigateur_, &QTextBrowser::backward);
    connect(suivant_, &QToolButton::clicked, navigateur_, &QTextBrowser::forward);
    connect(navigateur_, &QTextBrowser::backwardAvailable, precedent_, &QToolButton::setEnabled);
    connect(navigateur_, &QTextBrowser::forwardAvailable, suivant_, &QToolButton::setEnabled);
    connect(fermer, &QPushButton::clicked, this, &QDialog::close);
    resize(760, 620);
}

// Splits "modes#burette" into the page "modes" and the fragment "burette". An unknown page falls
// back to index.html but keeps the fragment. Returns without showing anything when no help folder
// is found.
void TAideFenetre::affiche(const QString& sujet) {
    const QString dossier = dossierAide();
    if (dossier.isEmpty()) return;
    const qsizetype diese = sujet.indexOf(QLatin1Char('#'));
    const QString page = diese < 0 ? sujet : sujet.left(diese);
    QString fichier = QDir(dossier).filePath(page + QStringLiteral(".html"));
    if (!QFileInfo::exists(fichier)) fichier = QDir(dossier).filePath(QStringLiteral("index.html"));
    QUrl url = QUrl::fromLocalFile(fichier);
    if (diese >= 0) url.setFragment(sujet.mid(diese + 1));
    // Relative links and images in the pages resolve against the help folder.
    navigateur_->setSearchPaths({dossier});
    navigateur_->setSource(url);
}

// The help window is made a child of the top-level window, so it is not blocked by that window's
// modality and is found again on later calls. Without a parent it has no owner and deletes itself
// on close, so each parentless call creates a new window. show, raise and activateWindow bring
// back a window that was hidden or buried.
void AfficheAide(QWidget* parent, const QString& sujet) {
    if (!aideDisponible()) return;
    QWidget* fenetre = parent ? parent->window() : nullptr;
    TAideFenetre* aide =
        fenetre ? fenetre->findChild<TAideFenetre*>(QString(), Qt::FindDirectChildrenOnly)
                : nullptr;
    if (!aide) {
        aide = new TAideFenetre(fenetre);
        if (!fenetre) aide->setAttribute(Qt::WA_DeleteOnClose);
    }
    aide->affiche(sujet);
    aide->show();
    aide->raise();
    aide->activateWindow();
}

void installeToucheAide(QWidget* fenetre, const QString& sujet) {
    auto* touche = new QShortcut(QKeySequence::HelpContents, fenetre);
    // WindowShortcut makes F1 fire whenever any widget in fenetre's window has focus. The lambda
    // holds its own copy of sujet.
    touche->setContext(Qt::WindowShortcut);
    QObject::connect(touche, &QShortcut::activated, fenetre,
                     [fenetre, sujet] { AfficheAide(fenetre, sujet); });
}
