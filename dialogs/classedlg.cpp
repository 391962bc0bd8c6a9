/*
 * Builds a form that edits a copy of the class broker settings and gives them back on request. The
 * constructor fills each control from the TReglagesClasse it is given, and reglages() builds a new
 * one from the controls, so nothing outside changes until the caller reads it, normally after the
 * dialog was accepted.
 */
#include "dialogs/classedlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>

TClasseDlg::TClasseDlg(const TReglagesClasse& r, QWidget* parent)
    : QDialog(parent),
      actif_(new QCheckBox(QStringLiteral("Publier les mesures de ce banc"), this)),
      hote_(new QLineEdit(r.hote, this)), port_(new QSpinBox(this)),
      banc_(new QLineEdit(r.banc, this)), utilisateur_(new QLineEdit(r.utilisateur, this)),
      motDePasse_(new QLineEdit(r.motDePasse, this)),
      tls_(new QCheckBox(QStringLiteral("Connexion chiffrée (TLS)"), this)),
      fichierCA_(new QLineEdit(r.fichierCA, this)) {
    setWindowTitle(QStringLiteral("Classe"));
    actif_->setChecked(r.actif);
    // The port spin box only takes 1 to 65535; a stored port outside that range is shown clamped
    // to the nearest bound, and reglages() then returns the clamped value.
    port_->setRange(1, 65535);
    port_->setValue(r.port);
    // An empty bench name shows the name NomBancParDefaut gives as a grey hint, but reglages()
    // still returns the empty text.
    banc_->setPlaceholderText(NomBancParDefaut());
    // A bench name becomes a topic level: no level separator nor wildcard.
    banc_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^/+#]{0,64}")), banc_));
    motDePasse_->setEchoMode(QLineEdit::Password);
    tls_->setChecked(r.tls);
    auto* forme = new QFormLayout(this);
    forme->addRow(actif_);
    forme->addRow(QStringLiteral("Courtier"), hote_);
    forme->addRow(QStringLiteral("Port"), port_);
    forme->addRow(QStringLiteral("Nom du banc"), banc_);
    forme->addRow(QStringLiteral("Utilisateur"), utilisateur_);
    forme->addRow(QStringLiteral("Mot de passe"), motDePasse_);
    forme->addRow(tls_);
    forme->addRow(QStringLiteral("Autorité (fichier CA)"), fichierCA_);
    auto* note = new QLabel(
        QStringLiteral("Le mot de passe est gardé dans les réglages de l'utilisateur."), this);
    note->setWordWrap(true);
    forme->addRow(note);
    auto* boutons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // The program's own word, even where Qt's translations are missing.
    boutons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Annuler"));
    connect(boutons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(boutons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    forme->addRow(boutons);
}

TReglagesClasse TClasseDlg::reglages() const {
    TReglagesClasse r;
    r.actif = actif_->isChecked();
    // Host, bench name and CA path are trimmed, while the user name and password are returned
    // exactly as typed, blanks included.
    r.hote = hote_->text().trimmed();
    r.port = port_->value();
    r.banc = banc_->text().trimmed();
    r.utilisateur = utilisateur_->text();
    r.motDePasse = motDePasse_->text();
    r.tls = tls_->isChecked();
    r.fichierCA = fichierCA_->text().trimmed();
    return r;
}
