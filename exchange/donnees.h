#pragma once

#include "exchange/echantillons.h"
#include "exchange/infospage.h"

#include <QString>
#include <array>

class Tappareil;

// A page of samples as the writers see it: the store, the page's information and the
// instrument of each channel (borrowed; none for a channel without instrument).
struct TPageDonnees {
    const TEchantillons& graphe;
    TInfosPage& InfosPage;
    const std::array<Tappareil*, TEchantillons::MaxVoies>& AppareilAcq;
};

// The samples in the formats that leave the program. Each writer appends to `texte`.
// The analysis program's file (kw3) keeps the user's decimal separator; the tables (txt, csv)
// always use "." and end their lines with CR LF (txt) or LF (csv).
void EcritEnteteKW3(QString& texte, const TPageDonnees& acq);
void EcritPageKW3(QString& texte, const TPageDonnees& acq);
void EcritEnteteTexte(QString& texte, const TPageDonnees& acq, bool csv);
// One row of the tables: the abscissa and the channels of sample i, tab-separated, without
// its line end.
QString LigneTexte(const TEchantillons& g, int i);
void EcritPageTexte(QString& texte, const TPageDonnees& acq, bool csv);
// The samples as the clipboard and the analysis program receive them. The names of the
// constants are made distinct from the variables' (and kept so in the page information).
QString TexteDonnees(const TPageDonnees& acq);
// The date and time of the program's clock in the user's short format, as the page lines say it.
QString DateDonnees();
