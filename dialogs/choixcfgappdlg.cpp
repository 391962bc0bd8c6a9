/*
 * Adds descriptions from another device file to the device list. OpenBtnClick has the module load
 * the file into its import lists. RemplitListes then fills the quantity list from the import, and
 * RemplitAppareils the instruments of the quantity shown. AddBtnClick copies the chosen import
 * description into listeAppareil under a name no other description has, registers its quantity and
 * counts the addition in nbreAjoutes. MajBoutons enables each control from what the lists hold.
 */
#include "dialogs/choixcfgappdlg.h"

#include "base/dialogues.h"
#include "instruments/listeappareil.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QShowEvent>

TChoixCfgAppDlg::TChoixCfgAppDlg(TModuleAppareils& module, QWidget* parent)
    : QDialog(parent), module_(module) {
    setObjectName(QStringLiteral("ChoixCfgAppDlg"));
    setWindowTitle(QStringLiteral("Ajout d'un appareil à sortie Telmira à partir d'un fichier"));
    auto* pile = new QVBoxLayout(this);
    // Builds a titled group holding one combo box, adds it to the dialog and returns the combo.
    const auto liste = [&](const QString& titre, const char* nom) {
        auto* groupe = new QGroupBox(titre, this);
        auto* dans = new QVBoxLayout(groupe);
        auto* combo = new QComboBox(groupe);
        combo->setObjectName(QLatin1String(nom));
        combo->setMinimumContentsLength(30);
        dans->addWidget(combo);
        pile->addWidget(groupe);
        return combo;
    };
    GrandeurCombo = liste(QStringLiteral("Type de grandeur à mesurer"), "GrandeurCombo");
    ListeAppareilCombo = liste(QStringLiteral("Appareil"), "ListeAppareilCombo");
    auto* boutons = new QHBoxLayout;
    OpenBtn = new QPushButton(QStringLiteral("Ouvrir un fichier"), this);
    OpenBtn->setObjectName(QStringLiteral("OpenBtn"));
    AddBtn = new QPushButton(QStringLiteral("Ajouter"), this);
    AddBtn->setObjectName(QStringLiteral("AddBtn"));
    CancelBtn = new QPushButton(QStringLiteral("&Fermer"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    for (QPushButton* b : {OpenBtn, AddBtn, CancelBtn}) {
        b->setAutoDefault(false);
        boutons->addWidget(b);
    }
    pile->addLayout(boutons);
    connect(OpenBtn, &QPushButton::clicked, this, &TChoixCfgAppDlg::OpenBtnClick);
    connect(AddBtn, &QPushButton::clicked, this, &TChoixCfgAppDlg::AddBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::accept);
    // activated comes only from the user. RemplitListes sets the quantity itself and fills the
    // instruments without this signal.
    connect(GrandeurCombo, &QComboBox::activated, this, &TChoixCfgAppDlg::GrandeurComboChange);
    // Every change of the instrument entry, a clear to -1 included, updates whether Ajouter can be
    // used.
    connect(ListeAppareilCombo, &QComboBox::currentIndexChanged, this,
            &TChoixCfgAppDlg::MajBoutons);
}

void TChoixCfgAppDlg::showEvent(QShowEvent* event) {
    // Before any file is opened both lists are empty, so both lists and Ajouter start disabled.
    if (!event->spontaneous()) MajBoutons();
    QDialog::showEvent(event);
}

void TChoixCfgAppDlg::MajBoutons() {
    GrandeurCombo->setEnabled(GrandeurCombo->count() > 0);
    ListeAppareilCombo->setEnabled(ListeAppareilCombo->count() > 0);
    AddBtn->setEnabled(ListeAppareilCombo->currentIndex() >= 0);
}

void TChoixCfgAppDlg::OpenBtnClick() {
    const QString nom = dialogues().choisitFichier(
        false, QStringLiteral("Ouvrir un fichier"),
        QStringLiteral("Fichier appareils (*.ini)|*.ini|Fichier appareils (*.txt)|*.txt"),
        QStringLiteral("ini"), QString());
    // An empty name means the file choice was cancelled; the lists stay as they were.
    if (nom.isEmpty()) return;
    module_.ChargeAppareilsImport(nom);
    RemplitListes();
}

void TChoixCfgAppDlg::RemplitAppareils(const QString& grandeur) {
    ListeAppareilCombo->clear();
    for (const auto& A : module_.listeAppareilImport)
        if (A->nomGrandeur == grandeur) ListeAppareilCombo->addItem(A->NomAppareil);
    ListeAppareilCombo->setCurrentIndex(ListeAppareilCombo->count() - 1);
}

void TChoixCfgAppDlg::RemplitListes() {
    GrandeurCombo->clear();
    GrandeurCombo->addItems(module_.listeGrandeurImport);
    ListeAppareilCombo->clear();
    if (const Tappareil* R = module_.listeAppareilImport.First()) {
        // The quantity of the first imported description is the one shown. findText gives -1 when
        // it is absent, and then no quantity is selected.
        GrandeurCombo->setCurrentIndex(GrandeurCombo->findText(R->nomGrandeur));
        RemplitAppareils(R->nomGrandeur);
    }
    MajBoutons();
}

void TChoixCfgAppDlg::GrandeurComboChange() {
    RemplitAppareils(GrandeurCombo->currentText());
    MajBoutons();
}

void TChoixCfgAppDlg::AddBtnClick() {
    const QString nom = ListeAppareilCombo->currentText();
    // Only the first description of that name is copied. With no match, for example an empty list,
    // nothing is added.
    for (const auto& A : module_.listeAppareilImport) {
        if (A->NomAppareil != nom) continue;
        auto copie = std::make_unique<Tappareil>();
        copie->Assign(*A);
        // Two descriptions of one name would share one section of the device file.
        copie->NomAppareil = module_.NomLibre(*copie);
        if (copie->NomAppareil != nom)
            dialogues().message(QStringLiteral("Un appareil porte déjà ce nom : celui-ci est "
                                               "ajouté sous le nom ") +
                                copie->NomAppareil);
        // The copy goes into the device list, which holds it from then on. The imported
        // description stays in the import list.
        module_.listeAppareil.Add(std::move(copie));
        module_.AjouteGrandeur(A->nomGrandeur);
        ++nbreAjoutes;
        return;
    }
}
