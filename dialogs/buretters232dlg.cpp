/*
 * Runs the settings dialog of the serial burette. The constructor builds the volume spin boxes,
 * two threshold rows (a value, a prefix list and a unit label), the two wait spin boxes and the
 * constant-increment option, and wires the buttons. Each showing calls FormActivate, which copies
 * the burette's fields into the controls: volumes in µL and thresholds split into a number and a
 * prefix. lieDurees keeps the two waits apart, and remplissage_ switches that off while
 * FormActivate loads values. OK converts everything back into the burette and saves it through the
 * instruments module.
 */
#include "dialogs/buretters232dlg.h"

#include "base/dialogues.h"
#include "base/utilitaires.h"
#include "burette/buretters232.h"
#include "burette/dosage.h"
#include "dialogs/filtreclavier.h"
#include "instruments/appareil.h"
#include "instruments/listeappareil.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>

// Worked example: 5E-8 gives 0.05 with item 2, 3E-5 gives 0.03 with item 1, and 0.2 stays 0.2 with
// item 0; SeuilSaisi turns each pair back into the same value.
std::pair<double, int> SeuilAvecPrefixe(double valeur) {
    if (valeur < 1E-7) return {valeur * 1E6, 2};
    if (valeur < 1E-4) return {valeur * 1000, 1};
    return {valeur, 0};
}

// Inverse of SeuilAvecPrefixe for items 0 to 2: "0,05" with item 2 gives 0.05 × 10^-6 = 5E-8, and
// item 0 leaves the number unchanged.
double SeuilSaisi(const QString& texte, int prefixe) {
    return LitNombre(texte) * std::pow(10.0, -3 * prefixe);
}

namespace {
// A text that is no whole number counts as the spin box's minimum.
int valeurSpin(const QSpinBox* spin) {
    // OKBtnClick reads every spin box through this, so an emptied box stores the lowest allowed
    // setting.
    return spin->hasAcceptableInput() ? spin->value() : spin->minimum();
}

QComboBox* listePrefixes(QWidget* parent) {
    auto* liste = new QComboBox(parent);
    // The order of the items must stay "", "m", "μ": the index is the item number SeuilAvecPrefixe
    // returns and the power SeuilSaisi applies.
    liste->addItems({QString(), QStringLiteral("m"), QStringLiteral("μ")});
    return liste;
}

QSpinBox* spin(QWidget* parent, int mini, int maxi) {
    auto* s = new QSpinBox(parent);
    s->setRange(mini, maxi);
    // A typed value outside the range is brought to the nearest bound when editing ends, instead
    // of being discarded.
    s->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    return s;
}
} // namespace

TBuretteRS232Dlg::TBuretteRS232Dlg(TburetteRS232& burette, const Tappareil* appareil,
                                   QWidget* parent)
    : QDialog(parent), burette_(burette), appareil_(appareil) {
    setObjectName(QStringLiteral("BuretteRS232Dlg"));
    setWindowTitle(QStringLiteral("Configuration de la burette Titronic"));
    auto* vertical = new QVBoxLayout(this);

    auto* tete = new QGridLayout;
    tete->addWidget(new QLabel(QStringLiteral("Unité de volume : mL"), this), 0, 0, 1, 2);
    tete->addWidget(new QLabel(QStringLiteral("Symbole du volume"), this), 1, 0);
    NomEdit = new QLineEdit(this);
    NomEdit->setMaxLength(8);
    TFiltreClavier::permetGrec({NomEdit});
    tete->addWidget(NomEdit, 1, 1);
    vertical->addLayout(tete);

    // Builds a caption spanning three columns, with the value edit (stretched), the prefix list
    // and the unit label on the next row; the widgets come back through the reference parameters
    // so the caller's member pointers are set.
    const auto ligneSeuil = [](QGridLayout* grille, int ligne, const QString& legende,
                               QLineEdit*& edit, QComboBox*& prefixe, QLabel*& unite,
                               QWidget* parent) {
        grille->addWidget(new QLabel(legende, parent), ligne, 0, 1, 3);
        auto* rangee = new QHBoxLayout;
        edit = new QLineEdit(parent);
        prefixe = listePrefixes(parent);
        unite = new QLabel(parent);
        rangee->addWidget(edit, 1);
        rangee->addWidget(prefixe);
        rangee->addWidget(unite);
        grille->addLayout(rangee, ligne + 1, 0, 1, 3);
    };
    const auto ligneSpin = [](QGridLayout* grille, int ligne, const QString& legende, QSpinBox* s,
                              const QString& unite, QWidget* parent) {
        grille->addWidget(new QLabel(legende, parent), ligne, 0);
        grille->addWidget(s, ligne, 1);
        grille->addWidget(new QLabel(unite, parent), ligne, 2);
    };

    SensibleGB = new QGroupBox(QStringLiteral("Sensibilité"), this);
    auto* sensible = new QGridLayout(SensibleGB);
    // Volumes are edited in µL: 10–100 and 100–500, that is 0.01–0.1 mL and 0.1–0.5 mL once
    // OKBtnClick divides by 1000.
    VminiSE = spin(SensibleGB, 10, 100);
    vmaxiSE = spin(SensibleGB, 100, 500);
    ligneSpin(sensible, 0, QStringLiteral("Incrément minimal de volume"), VminiSE,
              QStringLiteral("µL"), SensibleGB);
    ligneSpin(sensible, 1, QStringLiteral("Incrément maximal de volume"), vmaxiSE,
              QStringLiteral("µL"), SensibleGB);
    ligneSeuil(sensible, 2, QStringLiteral("Ecart maxi entre deux ajouts = "), SensibleEdit,
               prefixeSensibleCB, UniteLabel1, SensibleGB);
    vertical->addWidget(SensibleGB);

    StableGB = new QGroupBox(QStringLiteral("Stabilisation"), this);
    auto* stable = new QGridLayout(StableGB);
    TmaxiSE = spin(StableGB, 5, 60);
    TMiniSE = spin(StableGB, 2, 10);
    ligneSpin(stable, 0, QStringLiteral("Durée maximale d'attente de stabilisation"), TmaxiSE,
              QStringLiteral("s"), StableGB);
    ligneSpin(stable, 1, QStringLiteral("Durée minimale d'attente de stabilisation"), TMiniSE,
              QStringLiteral("s"), StableGB);
    ligneSeuil(stable, 2,
               QStringLiteral("(Δx / Δt)max  pour l'enregistrement de la mesure (t en secondes)"),
               StableEdit, prefixeStableCB, UniteLabel2, StableGB);
    vertical->addWidget(StableGB);

    auto* increment = new QHBoxLayout;
    modeIncrementCB = new QCheckBox(QStringLiteral("Incrément de volume constant"), this);
    DeltaVlabel = new QLabel(QStringLiteral("Incrément de volume"), this);
    DeltaVedit = new QLineEdit(this);
    increment->addWidget(modeIncrementCB);
    increment->addWidget(DeltaVlabel);
    increment->addWidget(DeltaVedit);
    increment->addWidget(new QLabel(QStringLiteral("mL"), this));
    vertical->addLayout(increment);

    auto* boutons = new QDialogButtonBox(this);
    OKBtn = boutons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    CancelBtn = boutons->addButton(QStringLiteral("&Abandon"), QDialogButtonBox::RejectRole);
    HelpBtn = boutons->addButton(QStringLiteral("Aide"), QDialogButtonBox::HelpRole);
    OKBtn->setDefault(true);
    vertical->addWidget(boutons);

    connect(modeIncrementCB, &QCheckBox::toggled, this, &TBuretteRS232Dlg::modeIncrementCBClick);
    // The values are stored before accept closes the dialog; Cancel and the close box leave the
    // burette as FormActivate left it.
    connect(OKBtn, &QPushButton::clicked, this, [this] {
        OKBtnClick();
        accept();
    });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // The button asks for topic aideBouton (13); F1 in keyPressEvent asks for aideDialogue (12).
    connect(HelpBtn, &QPushButton::clicked, this, [this] { Q_EMIT aideDemandee(aideBouton); });
    lieDurees();
}

// The shortest wait stays at least two seconds below the longest.
void TBuretteRS232Dlg::lieDurees() {
    // Example: a shortest wait of 6 raises the longest box's minimum to 8, capped at that box's
    // maximum. A longest wait of 7 lowers the shortest box's maximum to 5, but never below its
    // minimum of 2.
    connect(TMiniSE, &QSpinBox::valueChanged, this, [this](int v) {
        if (!remplissage_) TmaxiSE->setMinimum(std::min(v + 2, TmaxiSE->maximum()));
    });
    connect(TmaxiSE, &QSpinBox::valueChanged, this, [this](int v) {
        if (!remplissage_) TMiniSE->setMaximum(std::max(v - 2, TMiniSE->minimum()));
    });
}

// Runs on every show event, so the controls hold the burette's values before the dialog is
// painted.
void TBuretteRS232Dlg::showEvent(QShowEvent* event) {
    FormActivate();
    QDialog::showEvent(event);
}

void TBuretteRS232Dlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        Q_EMIT aideDemandee(aideDialogue);
        return;
    }
    QDialog::keyPressEvent(event);
}

void TBuretteRS232Dlg::FormActivate() {
    TburetteRS232& b = burette_;
    // The ranges are reset to their full span first, so the burette's values are not clamped by
    // bounds left from the previous showing. Then each box's opposite bound is set from those
    // values, with the handlers silenced. Example: DeltatMax 10 and DeltatMin 4 give the longest
    // box a minimum of 6 and the shortest a maximum of 8.
    remplissage_ = true;
    TmaxiSE->setRange(5, 60);
    TmaxiSE->setValue(b.DeltatMax);
    TmaxiSE->setMinimum(b.DeltatMin + 2);
    TMiniSE->setRange(2, 10);
    TMiniSE->setValue(b.DeltatMin);
    TMiniSE->setMaximum(b.DeltatMax - 2);
    remplissage_ = false;

    // The burette holds mL and the boxes show µL: 0.05 mL appears as 50.
    vmaxiSE->setValue(int(std::lround(b.VolumeMax * 1000)));
    VminiSE->setValue(int(std::lround(b.VolumeMin * 1000)));
    NomEdit->setText(b.SymboleGrandeur);

    // An explicit axis range set by setEtendueVoie0 is used before the instrument's own range;
    // with neither, the thresholds are shown as stored.
    if (appareil_ || etendue_) {
        const auto [mini, maxi] =
            etendue_ ? *etendue_ : std::pair{appareil_->ValMini, appareil_->ValMaxi};
        AbaisseSeuils(b, mini, maxi);
    }
    const auto montre = [](double valeur, QLineEdit* edit, QComboBox* prefixe) {
        const auto [affiche, item] = SeuilAvecPrefixe(valeur);
        edit->setText(FormatGeneral(affiche, 15, 2, separateurDecimal()));
        prefixe->setCurrentIndex(item);
    };
    montre(b.ecartSensible, SensibleEdit, prefixeSensibleCB);
    montre(b.ecartStable, StableEdit, prefixeStableCB);

    // Without an instrument both unit labels are emptied.
    const QString unite = appareil_ ? appareil_->UniteGrandeur : QString();
    UniteLabel1->setText(unite);
    UniteLabel2->setText(unite);

    modeIncrementCB->setChecked(b.modeIncrement);
    // setChecked emits toggled only when the state changes, so the visibility is updated directly
    // as well.
    modeIncrementCBClick();
    DeltaVedit->setText(FormatGeneral(b.incrementVolume, 15, 2, separateurDecimal()));
}

void TBuretteRS232Dlg::modeIncrementCBClick() {
    DeltaVlabel->setVisible(modeIncrementCB->isChecked());
    DeltaVedit->setVisible(modeIncrementCB->isChecked());
}

void TBuretteRS232Dlg::OKBtnClick() {
    TburetteRS232& b = burette_;
    b.modeIncrement = modeIncrementCB->isChecked();
    b.incrementVolume = LitNombre(DeltaVedit->text());
    b.SymboleGrandeur = NomEdit->text();
    // The unit is always stored as mL, matching the fixed label.
    b.UniteGrandeur = QStringLiteral("mL");
    b.DeltatMax = valeurSpin(TmaxiSE);
    b.DeltatMin = valeurSpin(TMiniSE);
    // Back from µL to mL: 250 becomes 0.25.
    b.VolumeMax = valeurSpin(vmaxiSE) / 1000.0;
    b.VolumeMin = valeurSpin(VminiSE) / 1000.0;
    b.ecartSensible = SeuilSaisi(SensibleEdit->text(), prefixeSensibleCB->currentIndex());
    b.ecartStable = SeuilSaisi(StableEdit->text(), prefixeStableCB->currentIndex());

    // The burette already holds the new values when the save runs, so a failed write only adds the
    // error message naming the file.
    const TModuleAppareils& module = moduleAppareils();
    if (!module.SauveBurette(b))
        dialogues().erreur(QStringLiteral("Erreur écriture ") + module.nomFichierAppareil);
}
