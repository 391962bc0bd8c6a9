// Where the data go from the window: the PDF page rendered by pdftoppm shows the curves where
// the window draws them and keeps its text as text; the SVG holds one path per channel; the
// first transfer without a choice proposes the programs, and the button names the one chosen.
#include "../commun/banc.h"
#include "../commun/pageessai.h"
#include "base/dialogues.h"
#include "base/horloge.h"
#include "base/reglages.h"
#include "base/utilitaires.h"
#include "dialogs/pagedlg.h"
#include "dialogs/programmeanalysedlg.h"
#include "display/cinetiquemain.h"
#include "display/exportgraphe.h"
#include "display/graphe.h"
#include "exchange/programmeanalyse.h"
#include "exchange/transfertkalvento.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QXmlStreamReader>

namespace {
// A fixed family and pixel size, so that the page and the window's own drawing, compared pixel by
// pixel below, lay out their text with the same font.
QFont policeEssai() {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(12);
    return f;
}

// A pixel of the channel's colour within `d` pixels of (x, y), as antialiasing leaves it.
bool couleurPres(const QImage& image, int x, int y, QColor c, int d = 2) {
    // The square runs from x-d to x+d on each axis. With d = 2 that is 25 pixels; with d = 0 it is
    // the pixel itself.
    for (int j = y - d; j <= y + d; ++j)
        for (int i = x - d; i <= x + d; ++i) {
            // Pixels outside the image are skipped, so a point near an edge is looked for only in
            // the part of the square inside the image.
            if (!image.valid(i, j)) continue;
            const QColor p = image.pixelColor(i, j);
            // Each component must be within 39 of the channel colour's. That accepts the colour
            // softened by antialiasing without calling a neighbouring colour a match.
            if (std::abs(p.red() - c.red()) < 40 && std::abs(p.green() - c.green()) < 40 &&
                std::abs(p.blue() - c.blue()) < 40)
                return true;
        }
    // No pixel in the square came close enough to the colour.
    return false;
}
} // namespace

// Exercises the graph page's PDF, SVG and PNG export and its printing, then the button that names
// the analysis program and the first transfer to a program typed by the user. The settings and the
// runtime folder are private to the test.
class TstExportGraphe : public QObject {
    Q_OBJECT
    QTemporaryDir reglages_;
    // Holds the private runtime folder, every exported or rendered file and the script of the
    // first transfer. All of it is removed with the test object.
    QTemporaryDir dossier_;

private Q_SLOTS:
    void initTestCase() {
        // Settings go to the private folder before any window reads them.
        banc::reglagesPrives(reglages_);
        // No Kalvento of another test answers in a private runtime folder.
        QDir().mkpath(dossier_.filePath(QStringLiteral("run")));
        // Under the XDG base directory rules a runtime folder is readable only by its owner, so
        // its permissions are set to owner read, write and execute.
        QFile::setPermissions(dossier_.filePath(QStringLiteral("run")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                  QFileDevice::ExeOwner);
        // Set before any window is built, so every later lookup of the runtime folder in this
        // process finds the private one.
        qputenv("XDG_RUNTIME_DIR", dossier_.filePath(QStringLiteral("run")).toLocal8Bit());
        // The clock is replaced once, for every test function below.
        installeHorloge(std::make_unique<HorlogeManuelle>(46369.5));
    }

    void pdf() {
        const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
        // Skipped rather than failed where the rendering tool is not installed.
        if (pdftoppm.isEmpty()) QSKIP("pdftoppm absent (paquet Debian poppler-utils)");
        pageessai::Page essai;
        essai.stock.avecLigne = true;
        // The page is built from the sample data, a fixed date text and the test font.
        const TPageGraphe page(essai.donnees(), QStringLiteral("13/12/2026 12:00"), policeEssai());
        const QString chemin = dossier_.filePath(QStringLiteral("graphe.pdf"));
        QVERIFY(page.exporte(chemin));
        // One page unit is a pixel at 96 dpi.
        const QString rendu = dossier_.filePath(QStringLiteral("rendu"));
        // -singlefile renders only the first page and writes rendu.png without a page-number
        // suffix. A null result from lance counts as a failure.
        QVERIFY(!pageessai::lance(pdftoppm, {"-r", "96", "-png", "-singlefile", chemin, rendu})
                     .isNull());
        const QImage image(rendu + ".png");
        // An image exactly the page's size confirms that one page unit became one pixel.
        QCOMPARE(image.size(), TPageGraphe::Taille);

        // The window's drawing of the same samples in the same rectangle.
        Tgraphe fenetre;
        // The window's plot draws the same samples into an in-memory image, inside the page's plot
        // rectangle, so both images place a sample at the same pixel.
        fenetre.stock = essai.stock;
        fenetre.Police = policeEssai();
        QImage ecran(TPageGraphe::Taille, QImage::Format_RGB32);
        fenetre.Canvas = &ecran;
        fenetre.LimiteFenetre = page.zoneGraphe();
        fenetre.DrawG();
        int vus = 0;
        for (int v = 0; v < 2; ++v)
            for (int i = 0; i < pageessai::NbrePoints; ++i) {
                int x = -1, y = -1;
                // Converts sample i of channel v from axis values to pixel coordinates.
                fenetre.WindowXY(pageessai::X[i], fenetre.mondeY[v].valeur[i], v, x, y);
                // A missing value, or one out of its range, is not drawn.
                if (!page.zoneGraphe().contains(x, y)) continue;
                ++vus;
                // On the window's own image the colour must be at the exact pixel. On the rendered
                // PDF it may be up to 2 pixels away.
                QVERIFY(couleurPres(ecran, x, y, CouleurVoie(v), 0));
                QVERIFY2(
                    couleurPres(image, x, y, CouleurVoie(v)),
                    qPrintable(
                        QStringLiteral("voie %1 point %2 en %3,%4").arg(v).arg(i).arg(x).arg(y)));
            }
        // Exactly two of the samples fall outside the plot rectangle, so exactly two are skipped.
        QCOMPARE(vus, 2 * pageessai::NbrePoints - 2);
        // Nothing of the curves' colours far from them: the empty top right of the plot.
        const QRect z = page.zoneGraphe();
        // A 41 by 41 pixel square, 150 pixels in from the right edge and 80 below the top, must
        // hold nothing close to the second channel's colour.
        QVERIFY(!couleurPres(image, z.right() - 150, z.top() + 80, CouleurVoie(1), 20));

        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        // -layout keeps the words of a line together, and "-" sends the text to standard output,
        // which lance returns.
        const QString texte =
            QString::fromUtf8(pageessai::lance(pdftotext, {"-layout", chemin, "-"}));
        // The Greek letters and the lambda can only be found if the PDF keeps the text as Unicode
        // characters, not as drawn shapes.
        for (const char* attendu : {"Dilution de l'acide, λ = 589 nm", "Acquisition du 13/12/2026",
                                    "θ : Hanna HI 9032 (T)", "θ(°C)", "σ(mS)"})
            QVERIFY2(texte.contains(QString::fromUtf8(attendu)), qPrintable(texte));

        // The printer gets the same page.
        QPrinter imprimante(QPrinter::HighResolution);
        // Printing to a PDF file lets the printed page be read back with the same text tool.
        imprimante.setOutputFormat(QPrinter::PdfFormat);
        imprimante.setOutputFileName(dossier_.filePath(QStringLiteral("imprime.pdf")));
        imprimante.setPageOrientation(QPageLayout::Landscape);
        page.imprime(imprimante);
        const QString imprime = QString::fromUtf8(
            pageessai::lance(pdftotext, {"-layout", imprimante.outputFileName(), "-"}));
        // The printed page holds the instrument line as text, as the exported one does.
        QVERIFY2(imprime.contains(QStringLiteral("θ : Hanna HI 9032 (T)")), qPrintable(imprime));
    }

    // One path per channel, filled with its colour; the text stays text.
    void svg() {
        pageessai::Page essai;
        const TPageGraphe page(essai.donnees(), QStringLiteral("13/12/2026"), policeEssai());
        const QString chemin = dossier_.filePath(QStringLiteral("graphe.svg"));
        QVERIFY(page.exporte(chemin));
        QFile f(chemin);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&f);
        // A stack of inherited fill values. The empty root entry means back() always exists, even
        // for the outermost element.
        QStringList remplissages{QString()};
        QMap<QString, int> chemins;
        QStringList textes;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement()) {
                const QString remplissage = xml.attributes().value("fill").toString();
                // An element without a fill inherits its parent's. For example, a path inside a
                // group filled with the first channel's colour counts under that colour.
                remplissages << (remplissage.isEmpty() ? remplissages.back() : remplissage);
                // Paths are counted per inherited fill.
                if (xml.name() == QLatin1String("path")) ++chemins[remplissages.back()];
                // The text's end is read with it.
                if (xml.name() == QLatin1String("text")) {
                    // readElementText reads up to the text's own end element, so that end never
                    // reaches the branch below. The entry pushed for the text is popped here
                    // instead.
                    textes << xml.readElementText(QXmlStreamReader::IncludeChildElements);
                    remplissages.removeLast();
                }
            } else if (xml.isEndElement()) {
                // Every other end element pops the entry pushed by its start.
                remplissages.removeLast();
            }
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        // QColor::name gives the #rrggbb form. Each channel's colour must fill exactly one path.
        QCOMPARE(chemins.value(CouleurVoie(0).name()), 1);
        QCOMPARE(chemins.value(CouleurVoie(1).name()), 1);
        const QString tout = textes.join('|');
        QVERIFY2(tout.contains("Dilution de l'acide") && tout.contains("θ") && tout.contains("σ"),
                 qPrintable(tout));
        // An unsupported extension makes exporte return false.
        QVERIFY(!page.exporte(dossier_.filePath("graphe.jpg")));
        // The extension is recognised in capitals too.
        QVERIFY(page.exporte(dossier_.filePath("graphe.PNG")));
        // The PNG is rendered at twice the page's size in each direction.
        QCOMPARE(QImage(dossier_.filePath("graphe.PNG")).size(), TPageGraphe::Taille * 2);
    }

    // The button names the program chosen, without looking for it at start.
    void boutonAnalyse() {
        TCinetiqueMain sans;
        // With no stored choice the button keeps its default label.
        QCOMPARE(sans.KalventoSaveBtn->text(), QStringLiteral("Kalvento"));
        // The choice is written before the next window is built, because the window reads it when
        // it is constructed.
        EcritChoixAnalyse(*ouvreReglages(), {QStringLiteral("labplot"), {}});
        TCinetiqueMain f;
        QCOMPARE(f.KalventoSaveBtn->text(), QStringLiteral("LabPlot"));
        // The tooltip also names the chosen program.
        QCOMPARE(f.KalventoSaveBtn->toolTip(), QStringLiteral("Envoyer les données vers LabPlot"));
    }

    // No choice and no Kalvento: the first transfer proposes the programs; the command typed
    // gets the samples as a spreadsheet file kept in the data folder, which then count as saved.
    void premierTransfert() {
        PrepareDossierDonnees();
        installeDialogues(std::make_unique<DialoguesScriptes>());
        // Removing the whole group leaves no stored choice, so the transfer must ask for one.
        ouvreReglages()->remove(QStringLiteral("Analyse"));
        const QString script = dossier_.filePath(QStringLiteral("mon-tableur"));
        QFile f(script);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The script writes its arguments one per line to a .tmp file, then renames it to .args.
        // The .args file therefore appears only once it is complete, which the wait below relies
        // on.
        f.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.tmp\" && mv \"$0.tmp\" \"$0.args\"\n");
        f.close();
        // Without the execute bit the command could not be run.
        f.setPermissions(f.permissions() | QFileDevice::ExeUser);

        // The instruments outlive the window, which lets them go when it closes.
        pageessai::Page essai;
        TCinetiqueMain fenetre;
        // The application path is emptied, so no default program is at hand and the choice dialog
        // is proposed.
        fenetre.FormDDE->CheminApplication.clear();
        fenetre.acq().graphe = essai.stock;
        fenetre.acq().InfosPage = essai.infos;
        fenetre.acq().AppareilAcq = essai.appareils;
        // Starting unsaved makes the final check meaningful: only the transfer can mark the data
        // as saved.
        fenetre.acq().dataSaved = false;
        QString titre;
        // KalventoSaveBtnClick blocks in the dialog's modal loop. This zero-delay timer runs
        // inside that loop and finds the dialog as the active modal widget.
        QTimer::singleShot(0, &fenetre, [&] {
            auto* choix = qobject_cast<TProgrammeAnalyseDlg*>(QApplication::activeModalWidget());
            if (!choix) return;
            // Picks the last entry and types a command in which %f is replaced by the file's path,
            // as the argument check below shows.
            choix->Liste->setCurrentRow(choix->Liste->count() - 1);
            choix->Commande->setText('"' + script + "\" --fichier=%f");
            // Queued before accept(), this timer fires in the next modal loop, the page dialog's.
            // There it records the title and clicks OK.
            QTimer::singleShot(0, &fenetre, [&] {
                titre = fenetre.PageDlg()->windowTitle();
                fenetre.PageDlg()->OKBtn->click();
            });
            choix->accept();
        });
        // Returns only after both dialogs have closed.
        fenetre.KalventoSaveBtnClick();
        // The page dialog's title names the program taken from the command.
        QCOMPARE(titre, QStringLiteral("Enregistre les données courantes dans mon-tableur"));
        QCOMPARE(fenetre.KalventoSaveBtn->text(), QStringLiteral("mon-tableur"));
        QFile args(script + ".args");
        // The script runs on its own, so its output is waited for, up to 10000 ms.
        QVERIFY(banc::attend([&args] { return args.exists(); }, 10000));
        QVERIFY(args.open(QIODevice::ReadOnly));
        const QString argument = QString::fromUtf8(args.readAll()).trimmed();
        QVERIFY2(argument.startsWith("--fichier=" + dossierDonnees()) &&
                     argument.endsWith("_mesures.fods"),
                 qPrintable(argument));
        // mid(10) drops the 10 characters of "--fichier=", leaving the path of the file kept in
        // the data folder.
        QVERIFY(QFile::exists(argument.mid(10)));
        QVERIFY(fenetre.acq().dataSaved);
    }

    // The README's screenshots into $TELMIRA_CAPTURES: the choice of the analysis program and
    // a PDF page rendered, a titration with its temperature.
    void captures() {
        const QString sortie = qEnvironmentVariable("TELMIRA_CAPTURES");
        // Captures are made only on request, never in an ordinary run.
        if (sortie.isEmpty()) QSKIP("TELMIRA_CAPTURES not set");
        QDir().mkpath(sortie);
        // The dialog gets this list as its found programs, so the screenshot looks the same on
        // every machine.
        const QList<TProgrammeAnalyse> trouves = {
            {"calc", "LibreOffice Calc", "/usr/bin/localc", {}, TGenreAnalyse::Tableur},
            {"gnumeric", "Gnumeric", "/usr/bin/gnumeric", {}, TGenreAnalyse::Tableur},
            {"labplot", "LabPlot", "/usr/bin/labplot2", {}, TGenreAnalyse::Traceur},
            {"defaut", "Tableur par défaut", "/usr/bin/xdg-open", {}, TGenreAnalyse::Tableur}};
        // The "calc" entry is preselected in the screenshot.
        TProgrammeAnalyseDlg dlg(trouves, {"calc", {}});
        dlg.resize(420, 260);
        dlg.show();
        QVERIFY(dlg.grab().save(sortie + "/programme-analyse.png"));

        pageessai::Page essai;
        TEchantillons& g = essai.stock;
        // 80 points at 0.3 mL steps run from 0 to 23.7 mL, inside the 0 to 24 axis.
        g.NbrePoints = 80;
        g.avecLigne = true;
        g.ListeRepere = {{20, QStringLiteral("équivalence")}};
        g.mondeX.Nom = QStringLiteral("V");
        g.mondeX.Unite = QStringLiteral("mL");
        g.mondeX.SetMinMax(0, 24);
        g.mondeY[0].SetMinMax(0, 14);
        g.mondeY[1].SetMinMax(20, 25);
        essai.theta->SymboleGrandeur = QStringLiteral("pH");
        essai.theta->UniteGrandeur.clear();
        essai.theta->NomAppareil = QStringLiteral("CONSORT C3010 (pH)");
        essai.sigma->SymboleGrandeur = QStringLiteral("θ");
        essai.sigma->UniteGrandeur = QStringLiteral("°C");
        essai.sigma->NomAppareil = QStringLiteral("Hanna HI 9032 (T)");
        for (int i = 0; i < g.NbrePoints; ++i) {
            const double v = 0.3 * i;
            g.mondeX.valeur[i] = v;
            // Hydrochloric acid against soda, 0.1 mol/L each, 20 mL.
            const double exces = (v - 20) * 0.1 / (20 + v);
            // At exactly 20 mL the excess is 0, and the floor of 1e-7 gives h = 1e-7, a pH of 7,
            // instead of a division by zero.
            const double h = exces < 0 ? -exces : 1e-14 / std::max(exces, 1e-7);
            // Clamped to the 0 to 14 range of the first channel's axis.
            g.mondeY[0].valeur[i] = std::clamp(-std::log10(h), 0.0, 14.0);
            // Rises from 21 toward 21.6, inside the second channel's 20 to 25 axis.
            g.mondeY[1].valeur[i] = 21 + 0.6 * (1 - std::exp(-v / 8));
        }
        essai.infos.Commentaire = {QStringLiteral("Dosage de l'acide chlorhydrique par la soude"),
                                   QStringLiteral("Groupe 3 — Zoé et Léo")};
        // The screenshot uses the application's graph font rather than the test font.
        const TPageGraphe page(essai.donnees(), QStringLiteral("13/12/2026 10:00:00"),
                               PoliceGraphe());
        const QString pdf = dossier_.filePath("capture.pdf");
        QVERIFY(page.exporte(pdf));
        // The rendered PNG goes straight into the capture folder as graphique-pdf.png.
        QVERIFY(
            !pageessai::lance(QStandardPaths::findExecutable("pdftoppm"),
                              {"-r", "96", "-png", "-singlefile", pdf, sortie + "/graphique-pdf"})
                 .isNull());
    }
};

QTEST_MAIN(TstExportGraphe)
#include "tst_exportgraphe.moc"
