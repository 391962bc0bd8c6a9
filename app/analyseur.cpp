/*
 * Runs the command-line analysis: exactly the option and one file name are expected, the file is
 * read, and each report line is printed using the local decimal mark.
 */
#include "app/analyseur.h"

#include "analyse/rapport.h"
#include "app/enregistreur.h"
#include "base/utilitaires.h"

#include <QTextStream>

int AnalyseFichier(const QStringList& arguments, QTextStream& sortie, QTextStream& erreurs) {
    if (arguments.size() != 2) {
        erreurs << TexteAideLigneCommande();
        return 2;
    }
    const TFichierLu fichier = LitFichierDonnees(arguments[1]);
    if (!fichier.erreur.isEmpty()) {
        erreurs << fichier.erreur << '\n';
        return 3;
    }
    for (const QString& ligne : RapportAnalyse(fichier, separateurDecimal()))
        sortie << ligne << '\n';
    return 0;
}
