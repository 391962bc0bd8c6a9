/*
 * Turns one page of samples into files other programs open: a flat OpenDocument spreadsheet,
 * Gnumeric's XML, or a semicolon-separated CSV. It also tells a data file's type from its name.
 * The two spreadsheet writers share a model kept in memory: FeuilleMesures and FeuillePage fill
 * Feuille objects row by row with Cellule values, and FichierODS and FichierGnumeric then walk the
 * same rows. The CSV writer reads the samples directly, uses a comma as the decimal mark, and adds
 * markers and constants after a blank line.
 */
#include "exchange/tableur.h"

#include "base/utilitaires.h"
#include "instruments/appareil.h"

#include <QFileInfo>
#include <QLocale>
#include <QXmlStreamWriter>
#include <cmath>

namespace {
const QString Office = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
const QString Table = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
const QString Text = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");

// Every digit the store holds, "." as decimal mark: the spreadsheet gets the number itself.
QString Nombre(double x) {
    // FloatingPointShortest gives the shortest text that reads back to the same double: 0.1 gives
    // "0.1" and 1e-7 gives "1e-07". QString::number ignores the locale, so the mark is always ".".
    return QString::number(x, 'g', QLocale::FloatingPointShortest);
}

// A channel with no instrument gets an empty symbol and unit.
QString Symbole(const Tappareil* a) {
    return a ? a->SymboleGrandeur : QString();
}
QString Unite(const Tappareil* a) {
    return a ? a->UniteGrandeur : QString();
}

// A sheet as rows of cells, written afterwards in either spreadsheet's own XML.
struct Cellule {
    // For a number, texte holds its Nombre form, which the ODS writer uses as office:value. A
    // default Cellule is the empty cell, with empty text and estNombre false.
    QString texte;
    double nombre = std::nan("");
    bool estNombre = false;
};

class Feuille {
public:
    QString nom;
    QList<QList<Cellule>> lignes;

    // Each row must be opened here before texte, nombre or valeur is called, since they append to
    // lignes.back().
    void debutLigne() { lignes.append(QList<Cellule>()); }
    void texte(const QString& t) { lignes.back().append({t}); }
    // A missing value stays an empty cell, never a text the spreadsheet would not compute.
    void nombre(double v) {
        // NaN or an infinity, such as a gap in a channel, becomes an empty cell.
        if (std::isfinite(v))
            lignes.back().append({Nombre(v), v, true});
        else
            lignes.back().append(Cellule());
    }
    // A constant typed as a number goes as a number.
    void valeur(const QString& t) {
        // A text that LitNombre turns into a finite value is written as a number; any other text
        // stays text.
        const double v = LitNombre(t);
        if (std::isfinite(v))
            nombre(v);
        else
            texte(t);
    }
    void ligne(std::initializer_list<QString> textes) {
        debutLigne();
        for (const QString& t : textes)
            texte(t);
    }
};

Feuille FeuilleMesures(const TPageDonnees& acq) {
    const TEchantillons& g = acq.graphe;
    // Row 0 holds the X axis name and then each channel's symbol, row 1 the units, and then there
    // is one row per point. With 2 channels and 3 points the sheet has 5 rows of 3 cells.
    Feuille f{QStringLiteral("Mesures"), {}};
    f.debutLigne();
    f.texte(g.mondeX.Nom);
    for (int v = 0; v < g.NbreVoies; ++v)
        f.texte(Symbole(acq.AppareilAcq[v]));
    f.debutLigne();
    f.texte(g.mondeX.Unite);
    for (int v = 0; v < g.NbreVoies; ++v)
        f.texte(Unite(acq.AppareilAcq[v]));
    // Every column, X and each channel, is read up to NbrePoints, so each must hold at least that
    // many values.
    for (int i = 0; i < g.NbrePoints; ++i) {
        f.debutLigne();
        f.nombre(g.mondeX.valeur[i]);
        for (int v = 0; v < g.NbreVoies; ++v)
            f.nombre(g.mondeY[v].valeur[i]);
    }
    return f;
}

Feuille FeuillePage(const TPageDonnees& acq, const QString& date) {
    const TEchantillons& g = acq.graphe;
    const TInfosPage& page = acq.InfosPage;
    Feuille f{QStringLiteral("Page"), {}};
    // The rows are one per comment line, the date, one per channel that has an instrument, the
    // constants that are set, and the markers, each with its value as a number.
    for (const QString& c : page.Commentaire)
        f.ligne({QStringLiteral("Commentaire"), c});
    f.ligne({QStringLiteral("Date"), date});
    for (int v = 0; v < g.NbreVoies; ++v)
        if (const Tappareil* a = acq.AppareilAcq[v])
            f.ligne(
                {QStringLiteral("Appareil"), a->SymboleGrandeur, a->nomGrandeur, a->NomAppareil});
    // The value goes through valeur(), so a constant typed as a number can be computed with in the
    // spreadsheet.
    const auto constante = [&f](const QString& nom, const QString& unite, const QString& val) {
        f.debutLigne();
        f.texte(QStringLiteral("Constante"));
        f.texte(nom);
        f.texte(unite);
        f.valeur(val);
    };
    if (page.Const1) constante(page.Nom1, page.Unite1, page.Valeur1);
    if (page.Const2) constante(page.Nom2, page.Unite2, page.Valeur2);
    for (const Trepere& r : g.ListeRepere) {
        f.debutLigne();
        f.texte(QStringLiteral("Repère"));
        f.nombre(r.Valeur);
        f.texte(r.Text);
    }
    return f;
}

// A field with the separator, a quote or a line break goes between quotes.
QString Champ(const QString& t) {
    // Quotes are added only when needed, and inner quotes are doubled: a;b becomes "a;b", and say
    // "hi" becomes "say ""hi""". A comma needs no quotes because the separator is ';'.
    if (!t.contains(QLatin1Char(';')) && !t.contains(QLatin1Char('"')) &&
        !t.contains(QLatin1Char('\n')) && !t.contains(QLatin1Char('\r')))
        return t;
    QString q = t;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

QString NombreVirgule(double x) {
    // 3.25 gives "3,25" and a non-finite value gives an empty field. Only the mark changes, so
    // "1e-07" stays as it is.
    return std::isfinite(x) ? Nombre(x).replace(QLatin1Char('.'), QLatin1Char(',')) : QString();
}
} // namespace

// Only the file name is compared, and case is ignored. ".utf8.csv" must be tested before ".csv"
// because every such name also ends in ".csv". Any other ending, ".txt" among them, gives Texte.
TTypeDonnees TypeDonnees(const QString& chemin) {
    const QString nom = QFileInfo(chemin).fileName();
    const auto finit = [&nom](const char* s) {
        return nom.endsWith(QLatin1String(s), Qt::CaseInsensitive);
    };
    if (finit(".fods")) return TTypeDonnees::ODS;
    if (finit(".utf8.csv")) return TTypeDonnees::CSVUtf8;
    if (finit(".csv")) return TTypeDonnees::CSV;
    if (finit(".kw3")) return TTypeDonnees::KW3;
    return TTypeDonnees::Texte;
}

QString FiltreDonnees() {
    // Labels and their patterns alternate, each separated from the next by '|'.
    return QStringLiteral("Kalvento (*.kw3)|*.kw3|Tableur ASCII (*.txt)|*.txt|Tableur CSV "
                          "(*.csv)|*.csv|Classeur OpenDocument (*.fods)|*.fods|CSV (UTF-8, ;) "
                          "(*.utf8.csv)|*.utf8.csv");
}

QByteArray FichierODS(const TPageDonnees& acq, const QString& date) {
    QByteArray octets;
    QXmlStreamWriter x(&octets);
    x.setAutoFormatting(true);
    // The whole workbook is one uncompressed XML document whose root is office:document, which
    // carries the mimetype as an attribute.
    x.writeStartDocument();
    x.writeNamespace(Office, QStringLiteral("office"));
    x.writeNamespace(Table, QStringLiteral("table"));
    x.writeNamespace(Text, QStringLiteral("text"));
    x.writeStartElement(Office, QStringLiteral("document"));
    x.writeAttribute(Office, QStringLiteral("version"), QStringLiteral("1.2"));
    x.writeAttribute(Office, QStringLiteral("mimetype"),
                     QStringLiteral("application/vnd.oasis.opendocument.spreadsheet"));
    x.writeStartElement(Office, QStringLiteral("body"));
    x.writeStartElement(Office, QStringLiteral("spreadsheet"));
    // The sheets appear in this order: Mesures first, then Page.
    for (const Feuille& f : {FeuilleMesures(acq), FeuillePage(acq, date)}) {
        x.writeStartElement(Table, QStringLiteral("table"));
        x.writeAttribute(Table, QStringLiteral("name"), f.nom);
        for (const QList<Cellule>& ligne : f.lignes) {
            x.writeStartElement(Table, QStringLiteral("table-row"));
            for (const Cellule& c : ligne) {
                x.writeStartElement(Table, QStringLiteral("table-cell"));
                // A number carries value-type float and its Nombre text in office:value, which is
                // what the spreadsheet computes with. An empty cell has no attributes and no
                // paragraph, but it is still written so that the cells after it keep their
                // columns.
                if (c.estNombre) {
                    x.writeAttribute(Office, QStringLiteral("value-type"), QStringLiteral("float"));
                    x.writeAttribute(Office, QStringLiteral("value"), c.texte);
                } else if (!c.texte.isEmpty()) {
                    x.writeAttribute(Office, QStringLiteral("value-type"),
                                     QStringLiteral("string"));
                }
                if (!c.texte.isEmpty()) x.writeTextElement(Text, QStringLiteral("p"), c.texte);
                x.writeEndElement();
            }
            x.writeEndElement();
        }
        x.writeEndElement();
    }
    x.writeEndDocument();
    return octets;
}

// Gnumeric's own XML, uncompressed: value type 40 is a number, 60 a text.
QByteArray FichierGnumeric(const TPageDonnees& acq, const QString& date) {
    const QString gnm = QStringLiteral("http://www.gnumeric.org/v10.dtd");
    QByteArray octets;
    QXmlStreamWriter x(&octets);
    x.setAutoFormatting(true);
    x.writeStartDocument();
    x.writeNamespace(gnm, QStringLiteral("gnm"));
    x.writeStartElement(gnm, QStringLiteral("Workbook"));
    // Both sheets are built once and walked twice: first for the name index, then for the sheets
    // themselves.
    const QList<Feuille> feuilles = {FeuilleMesures(acq), FeuillePage(acq, date)};
    x.writeStartElement(gnm, QStringLiteral("SheetNameIndex"));
    for (const Feuille& f : feuilles)
        x.writeTextElement(gnm, QStringLiteral("SheetName"), f.nom);
    x.writeEndElement();
    x.writeStartElement(gnm, QStringLiteral("Sheets"));
    for (const Feuille& f : feuilles) {
        x.writeStartElement(gnm, QStringLiteral("Sheet"));
        x.writeTextElement(gnm, QStringLiteral("Name"), f.nom);
        // MaxCol and MaxRow are zero-based last indices and never below 0. A sheet of 5 rows and
        // at most 3 cells gives MaxCol 2 and MaxRow 4.
        qsizetype colonnes = 1;
        for (const QList<Cellule>& ligne : f.lignes)
            colonnes = std::max(colonnes, ligne.size());
        x.writeTextElement(gnm, QStringLiteral("MaxCol"), QString::number(colonnes - 1));
        x.writeTextElement(gnm, QStringLiteral("MaxRow"),
                           QString::number(std::max<qsizetype>(f.lignes.size(), 1) - 1));
        x.writeStartElement(gnm, QStringLiteral("Cells"));
        for (qsizetype r = 0; r < f.lignes.size(); ++r)
            for (qsizetype c = 0; c < f.lignes[r].size(); ++c) {
                const Cellule& cellule = f.lignes[r][c];
                // Empty cells are left out: each written cell carries its own Row and Col, so a
                // gap needs no placeholder.
                if (cellule.texte.isEmpty()) continue;
                x.writeStartElement(gnm, QStringLiteral("Cell"));
                x.writeAttribute(QStringLiteral("Row"), QString::number(r));
                x.writeAttribute(QStringLiteral("Col"), QString::number(c));
                x.writeAttribute(QStringLiteral("ValueType"),
                                 cellule.estNombre ? QStringLiteral("40") : QStringLiteral("60"));
                x.writeCharacters(cellule.texte);
                x.writeEndElement();
            }
        x.writeEndElement();
        x.writeEndElement();
    }
    x.writeEndDocument();
    return octets;
}

QByteArray FichierCSVUtf8(const TPageDonnees& acq) {
    const TEchantillons& g = acq.graphe;
    const TInfosPage& page = acq.InfosPage;
    // Lines end in CR LF and fields are separated by ';'.
    const QString fin = QStringLiteral("\r\n");
    QString t;
    const auto ligne = [&](const QStringList& champs) {
        QStringList c;
        for (const QString& s : champs)
            c << Champ(s);
        t += c.join(QLatin1Char(';')) + fin;
    };
    QStringList noms{g.mondeX.Nom}, unites{g.mondeX.Unite};
    for (int v = 0; v < g.NbreVoies; ++v) {
        noms << Symbole(acq.AppareilAcq[v]);
        unites << Unite(acq.AppareilAcq[v]);
    }
    ligne(noms);
    ligne(unites);
    for (int i = 0; i < g.NbrePoints; ++i) {
        QStringList l{NombreVirgule(g.mondeX.valeur[i])};
        for (int v = 0; v < g.NbreVoies; ++v)
            l << NombreVirgule(g.mondeY[v].valeur[i]);
        ligne(l);
    }
    // A blank line separates the samples from what follows, but only when markers exist or
    // NbreConst() is positive.
    if (!g.ListeRepere.isEmpty() || page.NbreConst() > 0) t += fin;
    for (const Trepere& r : g.ListeRepere)
        ligne({QStringLiteral("Repère"), NombreVirgule(r.Valeur), r.Text});
    // A constant's value is written as the text that was typed, with no conversion to a number.
    if (page.Const1) ligne({QStringLiteral("Constante"), page.Nom1, page.Unite1, page.Valeur1});
    if (page.Const2) ligne({QStringLiteral("Constante"), page.Nom2, page.Unite2, page.Valeur2});
    return QByteArrayLiteral("\xEF\xBB\xBF") + t.toUtf8();
}
