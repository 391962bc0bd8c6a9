/*
 * Implements the program's Dialogues interface with Qt's standard message, question, input and
 * file boxes, each parented to the active window when there is one. choisitFichier turns the
 * program's "caption|pattern" filter string into Qt's form and keeps the default suffix in step
 * with the filter the user picks. installeTraductionsQt loads Qt's own French texts and hands the
 * translator to the application.
 */
#include "dialogs/dialoguesqt.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTranslator>
#include <memory>

namespace {
// Returns null when none of the program's windows is active; the boxes are then top-level.
QWidget* parentActif() {
    return QApplication::activeWindow();
}

class DialoguesQt : public Dialogues {
public:
    void message(const QString& texte) override {
        QMessageBox::information(parentActif(), QStringLiteral("Acquisition Telmira"), texte);
    }
    void erreur(const QString& texte) override {
        QMessageBox::warning(parentActif(), QStringLiteral("Acquisition Telmira"), texte);
    }
    bool confirme(const QString& texte) override {
        return QMessageBox::question(parentActif(), QStringLiteral("Acquisition Telmira"), texte,
                                     QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    }
    // On cancel, valeur keeps its previous content and false is returned.
    bool saisie(const QString& titre, const QString& invite, QString& valeur) override {
        bool ok = false;
        const QString lu =
            QInputDialog::getText(parentActif(), titre, invite, QLineEdit::Normal, valeur, &ok);
        if (ok) valeur = lu;
        return ok;
    }
    QString choisitDossier(const QString& titre) override {
        return QFileDialog::getExistingDirectory(parentActif(), titre);
    }
    QString choisitFichier(bool enregistrer, const QString& titre, const QString& filtre,
                           const QString& extensionDefaut, const QString& nomInitial) override {
        // "caption|pattern|caption|pattern" becomes Qt's "caption;;caption".
        const QStringList morceaux = filtre.split(QLatin1Char('|'));
        QStringList filtres;
        // Only the captions at even indices are kept. For example, "A|*.a|B|*.b" becomes "A;;B".
        for (qsizetype i = 0; i < morceaux.size(); i += 2)
            filtres << morceaux[i];
        QFileDialog boite(parentActif(), titre, QFileInfo(nomInitial).path(),
                          filtres.join(QStringLiteral(";;")));
        boite.setAcceptMode(enregistrer ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        boite.setFileMode(enregistrer ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        // A name typed without extension takes the one of the filter chosen: "Tableur CSV"
        // writes a .csv, not the default .kw3.
        auto suffixe = [&](const QString& choisi) {
            const QString s = suffixeDuFiltre(choisi);
            // When the filter yields no extension, the lowercased default extension is used
            // instead.
            boite.setDefaultSuffix(s.isEmpty() ? extensionDefaut.toLower() : s);
        };
        QObject::connect(&boite, &QFileDialog::filterSelected, &boite, suffixe);
        // The filter of the name proposed, when there is one, is the one shown first.
        const QString suffixeInitial = QFileInfo(nomInitial).suffix();
        // The match ignores case, so an initial name "MESURES.CSV" selects a filter whose suffix
        // is "csv".
        for (const QString& f : std::as_const(filtres))
            if (!suffixeInitial.isEmpty() &&
                suffixeDuFiltre(f).compare(suffixeInitial, Qt::CaseInsensitive) == 0) {
                boite.selectNameFilter(f);
                break;
            }
        // filterSelected fires only when the user picks a filter, so the suffix for the filter
        // shown first is set here by hand.
        suffixe(boite.selectedNameFilter());
        if (!nomInitial.isEmpty()) boite.selectFile(nomInitial);
        // Cancelling, or accepting with no file, returns an empty string.
        if (boite.exec() != QDialog::Accepted || boite.selectedFiles().isEmpty()) return {};
        return boite.selectedFiles().constFirst();
    }
};
} // namespace

std::unique_ptr<Dialogues> creeDialoguesQt() {
    return std::make_unique<DialoguesQt>();
}

bool installeTraductionsQt() {
    // The unique_ptr deletes the translator if loading fails. Once installed, its parent, the
    // application object, owns it.
    auto traducteur = std::make_unique<QTranslator>();
    const QString dossier = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!traducteur->load(QStringLiteral("qtbase_fr"), dossier)) return false;
    traducteur->setParent(QCoreApplication::instance());
    return QCoreApplication::installTranslator(traducteur.release());
}
