/*
 * A dialog that lists the analysis programs found, followed by a last "Autre commande" item, with
 * each item's id stored under Qt::UserRole. The command box is enabled only while that last item
 * is selected, and OK stays disabled while it is selected and the command is blank. choix reads
 * back the current id and the trimmed command.
 */
#include "dialogs/programmeanalysedlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int RoleId = Qt::UserRole;
const QString IdCommande = QStringLiteral("commande");
} // namespace

TProgrammeAnalyseDlg::TProgrammeAnalyseDlg(const QList<TProgrammeAnalyse>& trouves,
                                           const TChoixAnalyse& choix, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Programme d'analyse"));
    auto* vertical = new QVBoxLayout(this);
    vertical->addWidget(new QLabel(QStringLiteral("Envoyer les données vers :"), this));
    Liste = new QListWidget(this);
    Liste->setObjectName(QStringLiteral("Liste"));
    for (const TProgrammeAnalyse& p : trouves) {
        auto* item = new QListWidgetItem(p.nom, Liste);
        item->setData(RoleId, p.id);
        // The tooltip shows the program's command line with "…" in place of the file, its parts
        // joined by spaces.
        item->setToolTip(QStringList(p.commandeAvec(QStringLiteral("…"))).join(QLatin1Char(' ')));
    }
    (new QListWidgetItem(QStringLiteral("Autre commande"), Liste))->setData(RoleId, IdCommande);
    vertical->addWidget(Liste);
    Commande = new QLineEdit(choix.commande, this);
    Commande->setObjectName(QStringLiteral("Commande"));
    Commande->setPlaceholderText(QStringLiteral("programme --option %f  (%f : le fichier)"));
    vertical->addWidget(Commande);
    auto* boutons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    boutons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Annuler"));
    vertical->addWidget(boutons);
    connect(boutons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(boutons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // The choice made before, else the first program found.
    int ligne = 0;
    // The last item whose id matches wins. If none matches, row 0 is used, and when no program was
    // found row 0 is "Autre commande".
    for (int i = 0; i < Liste->count(); ++i)
        if (Liste->item(i)->data(RoleId).toString() == choix.id) ligne = i;
    Liste->setCurrentRow(ligne);
    const auto majCommande = [this, boutons] {
        const bool commande =
            Liste->currentItem() && Liste->currentItem()->data(RoleId).toString() == IdCommande;
        Commande->setEnabled(commande);
        boutons->button(QDialogButtonBox::Ok)
            ->setEnabled(!commande || !Commande->text().trimmed().isEmpty());
    };
    connect(Liste, &QListWidget::currentRowChanged, this, majCommande);
    connect(Commande, &QLineEdit::textChanged, this, majCommande);
    // This is called once so that the initial state of the box and of OK matches the row
    // preselected above.
    majCommande();
}

TChoixAnalyse TProgrammeAnalyseDlg::choix() const {
    // The id is empty when no item is current.
    const QString id = Liste->currentItem() ? Liste->currentItem()->data(RoleId).toString() : "";
    // The typed command is returned even when a found program is chosen.
    return {id, Commande->text().trimmed()};
}
