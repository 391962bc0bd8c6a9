// The main window's side of the class: publishing this bench, the "Classe" dialog and the
// class view opened from the menu.
#include "base/dialogues.h"
#include "base/reglages.h"
#include "classe/modeleclasse.h"
#include "classe/publication.h"
#include "dialogs/classedlg.h"
#include "display/cinetiquemain.h"
#include "display/fenetreclasse.h"

namespace {
// Copies the connection fields of the stored class settings into the MQTT connection, which both
// the publisher and the class view use.
TConnexionMqtt connexionDe(const TReglagesClasse& r) {
    TConnexionMqtt c;
    c.hote = r.hote;
    c.port = r.port;
    c.utilisateur = r.utilisateur;
    c.motDePasse = r.motDePasse;
    c.tls = r.tls;
    c.fichierCA = r.fichierCA;
    return c;
}
} // namespace

void TCinetiqueMain::AppliqueClasse() {
    // The old publisher is dropped first, so a disabled setting or an empty host leaves nothing
    // publishing.
    publicationClasse_.reset();
    const TReglagesClasse r = LitReglagesClasse(*ouvreReglages());
    if (!r.actif || r.hote.isEmpty()) return;
    TParametresPublication p;
    p.connexion = connexionDe(r);
    // An empty bench name falls back to NomBancParDefaut().
    p.banc = r.banc.isEmpty() ? NomBancParDefaut() : r.banc;
    publicationClasse_ = std::make_unique<TPublicationClasse>(*acq_, p);
    connect(publicationClasse_.get(), &TPublicationClasse::erreur, this,
            [](const QString& texte) { dialogues().message(texte); });
    publicationClasse_->Demarre();
}

void TCinetiqueMain::ClasseItemClick() {
    auto reglages = ouvreReglages();
    TClasseDlg boite(LitReglagesClasse(*reglages), this);
    if (boite.exec() != QDialog::Accepted) return;
    EcritReglagesClasse(*reglages, boite.reglages());
    // The settings handle is released before AppliqueClasse opens its own, so only one is held at
    // a time.
    reglages.reset();
    AppliqueClasse();
}

void TCinetiqueMain::VueClasseItemClick() {
    // The model and window are built on the first click only. Later clicks bring the same window
    // forward without reading the settings again.
    if (!fenetreClasse_) {
        TReglagesClasse r = LitReglagesClasse(*ouvreReglages());
        // Unlike publishing, the view ignores r.actif and falls back to localhost when no host is
        // set.
        if (r.hote.isEmpty()) r.hote = QStringLiteral("localhost");
        modeleClasse_ = std::make_unique<TModeleClasse>();
        fenetreClasse_ = std::make_unique<TFenetreClasse>(*modeleClasse_);
        modeleClasse_->Ecoute(connexionDe(r));
    }
    fenetreClasse_->show();
    fenetreClasse_->raise();
    fenetreClasse_->activateWindow();
}
