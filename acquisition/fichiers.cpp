#include "acquisition/acquisition.h"

#include "base/cp1252.h"
#include "base/dialogues.h"
#include "base/emplacement.h"
#include "exchange/donnees.h"
#include "exchange/tableur.h"
#include "instruments/appareil.h"

#include <QFile>
#include <QFileInfo>

namespace {
// The whole file goes to a temporary one that replaces the old file only once complete:
// a failure at any point leaves the previous file as it was. A symbolic link in its place is
// refused, as for every file the program writes.
bool EcritFichier(const QString& chemin, const QByteArray& octets) {
    return ecritSansLien(chemin, octets);
}

QString MessageEcriture(const QString& chemin) {
    return QStringLiteral("Erreur d'écriture de ") + chemin;
}
} // namespace

// What a page appended to a file must share with the file's header.
QString TAcquisition::SignatureVoies() const {
    QString s = graphe.mondeX.Nom + QLatin1Char('\t') + graphe.mondeX.Unite;
    for (int v = 0; v < graphe.NbreVoies; ++v)
        if (const Tappareil* a = AppareilAcq[v])
            s += QLatin1Char('\n') + a->SymboleGrandeur + QLatin1Char('\t') + a->UniteGrandeur;
    return s;
}

bool TAcquisition::EnregistreFichier(const QString& chemin) {
    const TTypeDonnees type = TypeDonnees(chemin);
    FormatKW3 = type == TTypeDonnees::KW3;
    formatCSV = type == TTypeDonnees::CSV;
    // The spreadsheets' files are whole documents: no page is appended to them.
    formatTableur_ = type == TTypeDonnees::ODS || type == TTypeDonnees::CSVUtf8;
    NomFichierData = chemin;
    QByteArray octets;
    if (type == TTypeDonnees::ODS) {
        octets = FichierODS(pageDonnees(), DateDonnees());
    } else if (type == TTypeDonnees::CSVUtf8) {
        octets = FichierCSVUtf8(pageDonnees());
    } else {
        QString texte;
        if (FormatKW3) {
            EcritEnteteKW3(texte, pageDonnees());
            EcritPageKW3(texte, pageDonnees());
            if (referencesEnPages) EcritPagesReferences(texte);
        } else {
            EcritEnteteTexte(texte, pageDonnees(), formatCSV);
            EcritPageTexte(texte, pageDonnees(), formatCSV);
        }
        octets = versCp1252(texte);
    }
    if (!EcritFichier(NomFichierData, octets)) {
        dataSaved = false;
        // The file on disk is not this page's: adding a page to it would mix two set-ups.
        PagePermise = false;
        dialogues().erreur(MessageEcriture(NomFichierData));
        return false;
    }
    signatureFichier_ = SignatureVoies();
    PagePermise = true;
    dataSaved = true;
    return true;
}

bool TAcquisition::pagePossible() const {
    return graphe.NbrePoints > 0 && PagePermise && !NomFichierData.isEmpty() && !formatTableur_ &&
           signatureFichier_ == SignatureVoies();
}

// The old content and the new page go together to a temporary file that replaces the old one,
// so that a failure never leaves a torn file behind. A file written with other channels gets
// no page: its header would not describe the new rows.
bool TAcquisition::AjoutePage() {
    if (!pagePossible()) return false;
    QFile ancien(NomFichierData);
    if (!ancien.open(QIODevice::ReadOnly)) {
        dialogues().erreur(MessageEcriture(NomFichierData));
        return false;
    }
    QByteArray octets = ancien.readAll();
    const bool lu = ancien.error() == QFileDevice::NoError;
    ancien.close();
    QString page;
    if (FormatKW3)
        EcritPageKW3(page, pageDonnees());
    else
        EcritPageTexte(page, pageDonnees(), formatCSV);
    octets += versCp1252(page);
    if (!lu || !EcritFichier(NomFichierData, octets)) {
        dialogues().erreur(MessageEcriture(NomFichierData));
        return false;
    }
    dataSaved = true;
    return true;
}

// Only references with the file's channels (same symbols and units, in order) fit its header.
void TAcquisition::EcritPagesReferences(QString& texte) {
    const TPageLue courante = PageDe(pageDonnees());
    const auto memesVoies = [&](const TPageLue& p) {
        if (p.NomX != courante.NomX || p.UniteX != courante.UniteX ||
            p.voies.size() != courante.voies.size())
            return false;
        for (int v = 0; v < p.voies.size(); ++v)
            if (p.voies[v].Symbole != courante.voies[v].Symbole ||
                p.voies[v].Unite != courante.voies[v].Unite)
                return false;
        return true;
    };
    for (const TReference& r : references) {
        if (!r.visible || !memesVoies(r.page)) continue;
        auto g = std::make_unique<TEchantillons>();
        const int n = int(std::min<std::size_t>(r.page.abscisses.size(), indiceVecteurMax + 1));
        g->NbrePoints = n;
        g->NbreVoies = int(r.page.voies.size());
        std::copy_n(r.page.abscisses.begin(), n, g->mondeX.valeur.begin());
        for (int v = 0; v < g->NbreVoies; ++v)
            std::copy_n(r.page.voies[v].valeurs.begin(),
                        std::min<std::size_t>(n, r.page.voies[v].valeurs.size()),
                        g->mondeY[v].valeur.begin());
        g->ListeRepere = r.page.reperes;
        TInfosPage infos = r.page.infos;
        EcritPageKW3(texte, {*g, infos, AppareilAcq});
    }
}

TPageDonnees TAcquisition::pageDonnees() {
    return {graphe, InfosPage, AppareilAcq};
}

QString TAcquisition::TexteDonnees() {
    return ::TexteDonnees(pageDonnees());
}
