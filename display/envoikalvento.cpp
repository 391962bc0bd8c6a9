/*
 * Wires TFormDDE to the system clipboard and the wait cursor, and runs the page dialog before each
 * send to Kalvento. The dialog's "new page" choice and PagePermise are then passed on to
 * EnvoiePage.
 */
#include "display/envoikalvento.h"

#include "dialogs/pagedlg.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>

std::unique_ptr<TFormDDE> CreeFormDDE(std::function<QString()> TexteDonnees,
                                      const QString& dossierCanaux) {
    auto formDDE = std::make_unique<TFormDDE>(
        std::move(TexteDonnees),
        [](const QString& texte) {
            if (QClipboard* presse = QGuiApplication::clipboard()) presse->setText(texte);
        },
        dossierCanaux);
    // Qt stacks override cursors, so each call with true needs one with false, or the wait cursor
    // stays.
    formDDE->Sablier = [](bool occupe) {
        if (occupe)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QGuiApplication::restoreOverrideCursor();
    };
    return formDDE;
}

bool KalventoSaveBtnClick(TPageDlg& PageDlg, TFormDDE& FormDDE, bool& PagePermise) {
    PageDlg.PrepareAffichage(true);
    const bool accepte = PageDlg.exec() == QDialog::Accepted;
    // The display is put back even when the dialog is cancelled, before the early return.
    PageDlg.PrepareAffichage(false);
    if (!accepte) return false;
    const bool nouvellePage = PageDlg.NewPageCB->currentIndex() == 1;
    const bool envoye = FormDDE.EnvoiePage(nouvellePage, PagePermise);
    PageDlg.NewPageCB->setCurrentIndex(1);
    return envoye;
}
