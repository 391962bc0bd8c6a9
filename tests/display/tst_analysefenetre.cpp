// The window's side of opened data and analysis: a file opened from the menu or the command
// line fills the grid and the plot, a damaged one is refused with its line, and a line fitted
// between two clicks on the plot stays drawn.
#include "../commun/bancfenetre.h"

#include "display/exportgraphe.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QTableView>
#include <QToolButton>

namespace {
void ecrit(const QString& chemin, const QByteArray& octets) {
    QFile f(chemin);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(octets);
}

QAction* action(QMenu* menu, const QString& texte) {
    for (QAction* a : menu->actions())
        if (a->text() == texte) return a;
    return nullptr;
}
} // namespace

class TstAnalyseFenetre : public QObject {
    Q_OBJECT
    QTemporaryDir reglages_;
    QTemporaryDir dossier_;

private Q_SLOTS:
    void initTestCase() { banc::reglagesPrives(reglages_); }

    void ouvreEtAjuste() {
        BancAcquisition<TCinetiqueMain> banc;
        TCinetiqueMain& f = *banc.fenetre;
        f.resize(1000, 700);
        f.show();
        const QString mauvais = dossier_.filePath(QStringLiteral("mauvais.csv"));
        ecrit(mauvais, "t\ty\ns\tmV\n0\t1\n1\t2\n2\tdeux\n");
        banc.dialogues_->fichiers = {mauvais};
        f.OuvreDonneesItem->trigger();
        QCOMPARE(banc.dialogues_->vus.last(),
                 QStringLiteral("Fichier de données illisible (ligne 5, colonne 2) : nombre "
                                "illisible « deux »"));
        QVERIFY(!f.acq().donneesOuvertes());

        // y = 3t + 1 over 0..19 s, opened as from the desktop.
        QByteArray texte = "t\ty\ns\tmV\n";
        for (int i = 0; i < 20; ++i)
            texte += QByteArray::number(i) + '\t' + QByteArray::number(3 * i + 1) + '\n';
        const QString bon = dossier_.filePath(QStringLiteral("bon.csv"));
        ecrit(bon, texte);
        f.ChargeArgument(bon);
        QVERIFY(f.acq().donneesOuvertes());
        // Below the rows of names and units.
        QCOMPARE(cellule(f, 21, 1), QStringLiteral("58"));
        f.ActiveMenuFichier();
        QVERIFY(f.EnregistreNouveauFichierItem->isEnabled());
        // No set-up to go back to.
        QVERIFY(!f.EnregistreBtn->isEnabled());

        // Two clicks on the plot after "Droite entre deux positions".
        f.PrepareMenuAnalyse();
        QAction* droite = action(f.MenuAnalyse, QStringLiteral("Droite entre deux positions"));
        QVERIFY(droite && droite->isEnabled());
        droite->trigger();
        f.RedessineOscillo();
        int x1 = -1, y1 = -1, x2 = -1, y2 = -1;
        f.graphe.WindowXY(4, 13, 0, x1, y1);
        f.graphe.WindowXY(15, 46, 0, x2, y2);
        QVERIFY(x1 > 0 && x2 > x1);
        f.OscilloMouseDown(x1, y1);
        QVERIFY(f.acq().analyses.isEmpty());
        f.OscilloMouseDown(x2, y2);
        QCOMPARE(f.acq().analyses.size(), 1);
        QCOMPARE(f.acq().analyses[0].ligne.pente, 3.0);
        QVERIFY(f.StatusAnalyse->text().contains(QStringLiteral("mV/s")));
        // The result goes into the exported page as it stays on the plot.
        const QString svg = dossier_.filePath(QStringLiteral("droite.svg"));
        QVERIFY(f.PageGraphe().exporte(svg));
        QFile page(svg);
        QVERIFY(page.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(page.readAll()).contains(f.acq().analyses[0].texte.left(8)));
        f.PrepareMenuAnalyse();
        action(f.MenuAnalyse, QStringLiteral("Effacer les résultats"))->trigger();
        QVERIFY(f.acq().analyses.isEmpty());
    }
};

QTEST_MAIN(TstAnalyseFenetre)
#include "tst_analysefenetre.moc"
