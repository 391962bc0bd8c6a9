// The spreadsheet files read back by the programs that will open them: LibreOffice Calc
// without display for the OpenDocument file, Python's csv module for the UTF-8 table.
#include "../commun/pageessai.h"
#include "exchange/tableur.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Each row as its fields; the spreadsheet writes its numbers with either decimal mark.
QList<QStringList> lignesCsv(const QByteArray& octets) {
    QList<QStringList> l;
    for (const QByteArray& ligne : octets.split('\n'))
        if (!ligne.trimmed().isEmpty())
            l << QString::fromUtf8(ligne).remove(QLatin1Char('\r')).split(QLatin1Char(';'));
    return l;
}

double nombre(QString t) {
    bool ok = false;
    const double v = t.replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok ? v : std::nan("");
}

// The samples of the page, row by row from the third, against the columns read back.
void compareNombres(const QList<QStringList>& lignes) {
    QVERIFY(lignes.size() >= 2 + pageessai::NbrePoints);
    for (int i = 0; i < pageessai::NbrePoints; ++i) {
        const QStringList& l = lignes[2 + i];
        QCOMPARE(nombre(l.value(0)), pageessai::X[i]);
        QCOMPARE(nombre(l.value(1)), pageessai::Y0[i]);
        if (i == 2)
            QVERIFY2(l.value(2).isEmpty(), qPrintable(l.join(';')));
        else
            QCOMPARE(nombre(l.value(2)), pageessai::Y1[i]);
    }
}
} // namespace

class TstTableur : public QObject {
    Q_OBJECT
    QTemporaryDir dossier_;

    QString ecrit(const QString& nom, const QByteArray& octets) {
        const QString chemin = dossier_.filePath(nom);
        QFile f(chemin);
        if (!f.open(QIODevice::WriteOnly) || f.write(octets) != octets.size()) return {};
        return chemin;
    }

private Q_SLOTS:
    void typeDonnees_data() {
        QTest::addColumn<QString>("nom");
        QTest::addColumn<int>("type");
        QTest::newRow("kw3") << "a/b.KW3" << int(TTypeDonnees::KW3);
        QTest::newRow("txt") << "b.txt" << int(TTypeDonnees::Texte);
        QTest::newRow("autre") << "b.dat" << int(TTypeDonnees::Texte);
        QTest::newRow("csv") << "b.csv" << int(TTypeDonnees::CSV);
        QTest::newRow("utf8") << "tp.UTF8.csv" << int(TTypeDonnees::CSVUtf8);
        QTest::newRow("utf8 dossier") << "x.utf8.csv/b.csv" << int(TTypeDonnees::CSV);
        QTest::newRow("fods") << "b.fods" << int(TTypeDonnees::ODS);
    }
    void typeDonnees() {
        QFETCH(QString, nom);
        QFETCH(int, type);
        QCOMPARE(int(TypeDonnees(nom)), type);
    }

    // Calc opens the file without a dialog and gives back names, units, numbers, the missing
    // value, and on the second sheet the comment, constants and marker.
    void odsRelu() {
        const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        if (soffice.isEmpty()) QSKIP("soffice absent (paquet Debian libreoffice-calc-nogui)");
        pageessai::Page page;
        const QString chemin =
            ecrit(QStringLiteral("mesures.fods"), FichierODS(page.donnees(), "13/12/2026 10:00"));
        QVERIFY(!chemin.isEmpty());
        const QString profil = QUrl::fromLocalFile(dossier_.filePath("profil")).toString();
        const QString sortie = dossier_.filePath(QStringLiteral("csv"));
        // ";" between fields, UTF-8, full values rather than as shown, every sheet.
        const QByteArray r = pageessai::lance(
            soffice,
            {"-env:UserInstallation=" + profil, "--headless", "--convert-to",
             "csv:Text - txt - csv (StarCalc):59,34,76,1,,0,false,true,false,false,false,-1",
             "--outdir", sortie, chemin});
        QVERIFY2(!r.isNull(), "soffice a échoué");
        QFile mesures(sortie + "/mesures-Mesures.csv"), infos(sortie + "/mesures-Page.csv");
        QVERIFY2(mesures.open(QIODevice::ReadOnly), qPrintable(QDir(sortie).entryList().join(' ')));
        QVERIFY(infos.open(QIODevice::ReadOnly));
        const QList<QStringList> lignes = lignesCsv(mesures.readAll());
        QCOMPARE(lignes.value(0), QStringList({"t", "θ", "σ"}));
        QCOMPARE(lignes.value(1), QStringList({"s", "°C", "mS"}));
        compareNombres(lignes);
        const QString page2 = QString::fromUtf8(infos.readAll());
        for (const char* attendu :
             {"Commentaire;Dilution de l'acide, λ = 589 nm", "Commentaire;groupe 3",
              "Date;13/12/2026 10:00", "Appareil;θ;Température;Hanna HI 9032 (T)",
              "Constante;V0;mL;20.5", "Constante;Opérateur;;Zoé",
              "Repère;1.25;\"ajout de 2 mL; « équivalence »\""})
            QVERIFY2(page2.contains(QString::fromUtf8(attendu)), qPrintable(page2));
    }

    // Gnumeric's converter reads its own file: the same numbers, names and units.
    void gnumericRelu() {
        const QString ssconvert = QStandardPaths::findExecutable(QStringLiteral("ssconvert"));
        if (ssconvert.isEmpty()) QSKIP("ssconvert absent (paquet Debian gnumeric)");
        pageessai::Page page;
        const QString chemin = ecrit(QStringLiteral("mesures.gnumeric"),
                                     FichierGnumeric(page.donnees(), "13/12/2026 10:00"));
        const QString sortie = dossier_.filePath(QStringLiteral("gnumeric.txt"));
        // ";" between fields, every value in full, the first sheet.
        QVERIFY(!pageessai::lance(ssconvert, {"-T", "Gnumeric_stf:stf_assistant", "-O",
                                              "separator=; format=raw", chemin, sortie})
                     .isNull());
        QFile f(sortie);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QList<QStringList> lignes = lignesCsv(f.readAll());
        QCOMPARE(lignes.value(0), QStringList({"t", "θ", "σ"}));
        QCOMPARE(lignes.value(1), QStringList({"s", "°C", "mS"}));
        compareNombres(lignes);
    }

    // Python's csv module with ";" reads the same numbers, names and units; the marker and the
    // constants follow an empty line.
    void csvUtf8Relu() {
        const QString py = pageessai::python();
        if (py.isEmpty()) QSKIP("python3 absent (paquet Debian python3)");
        pageessai::Page page;
        const QByteArray octets = FichierCSVUtf8(page.donnees());
        QVERIFY(octets.startsWith("\xEF\xBB\xBF"));
        const QString chemin = ecrit(QStringLiteral("mesures.utf8.csv"), octets);
        const QByteArray json =
            pageessai::lance(py, {"-c",
                                  "import csv, json, sys\n"
                                  "with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:\n"
                                  "    print(json.dumps(list(csv.reader(f, delimiter=';'))))",
                                  chemin});
        QVERIFY(!json.isNull());
        QList<QStringList> lignes;
        for (const QJsonValue& l : QJsonDocument::fromJson(json).array())
            lignes << l.toVariant().toStringList();
        QCOMPARE(lignes.value(0), QStringList({"t", "θ", "σ"}));
        QCOMPARE(lignes.value(1), QStringList({"s", "°C", "mS"}));
        compareNombres(lignes);
        QCOMPARE(lignes.value(7), QStringList());
        QCOMPARE(lignes.value(8),
                 QStringList({"Repère", "1,25", "ajout de 2 mL; « équivalence »"}));
        QCOMPARE(lignes.value(9), QStringList({"Constante", "V0", "mL", "20,5"}));
        QCOMPARE(lignes.value(10), QStringList({"Constante", "Opérateur", "", "Zoé"}));
    }
};

QTEST_GUILESS_MAIN(TstTableur)
#include "tst_tableur.moc"
