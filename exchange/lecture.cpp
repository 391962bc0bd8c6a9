#include "exchange/lecture.h"

#include "base/cp1252.h"
#include "base/utilitaires.h"
#include "exchange/donnees.h"
#include "instruments/appareil.h"
#include "instruments/vecteur.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

namespace {
// A refusal carries its line (1-based) and column (the field, 1-based; 0 for the whole line).
struct Refus {
    int ligne;
    int colonne;
    QString raison;
};

// Builds for instance "ligne 12, colonne 3", or just "ligne 12" when the whole line is at fault,
// and puts it before the reason.
QString Message(const Refus& r) {
    QString lieu = QStringLiteral("ligne %1").arg(r.ligne);
    if (r.colonne > 0) lieu += QStringLiteral(", colonne %1").arg(r.colonne);
    return QStringLiteral("Fichier de données illisible (%1) : %2").arg(lieu, r.raison);
}

// The Greek letters the kw3 stores as bytes of the code page (the writer's CodeGrec), read
// back; κ is written as "k" and stays so.
QString DecodeGrec(const QString& texte) {
    static const QString grecs = QStringLiteral("ΓΔΘΛΞΠΣΦΨΩαβγδεζηθλνξπρστφχψω");
    // Filled on the first call from CodeGrec, in the same order as `grecs`, so a code's index is
    // its letter's index.
    static QList<QChar> codes;
    if (codes.isEmpty())
        for (const QChar g : grecs)
            codes.append(CodeGrec(QString(g)).at(0));
    QString r = texte;
    // Each character found among the codes is replaced by the letter at the same index, and every
    // other character stays as it is.
    for (QChar& c : r)
        if (const qsizetype i = codes.indexOf(c); i >= 0) c = grecs.at(i);
    return r;
}

// A value of a file: "." or ",", "???" or an empty cell for a missing one.
bool LitValeur(QString texte, double& valeur) {
    // A missing cell is accepted as NaN, but text that LitNombre reads as NaN makes the call fail,
    // so callers can tell a gap from an unreadable number.
    texte = texte.trimmed();
    if (texte.isEmpty() || texte == QLatin1String("???")) {
        valeur = NaN;
        return true;
    }
    valeur = LitNombre(texte);
    return !estNaN(valeur);
}

void VerifieTaille(const TPageLue& p, int ligne) {
    // Throws once the abscissae pass indiceVecteurMax + 1 samples. Each row adds one value to the
    // abscissae and one to every channel, so checking the abscissae is enough.
    if (p.abscisses.size() > std::size_t(indiceVecteurMax) + 1)
        throw Refus{ligne, 0, QStringLiteral("plus de %1 échantillons").arg(indiceVecteurMax + 1)};
}

// A section header of the kw3: "£3 NOM VAR", "&95 VALEUR VAR".
struct Section {
    int nombre = 0;
    QString nom;
};

std::optional<Section> LitSection(const QString& ligne) {
    // Matches one or more digits after £ or &, then the name with its trailing spaces dropped. The
    // name is upper-cased, so "&95 valeur var " gives 95 and "VALEUR VAR".
    static const QRegularExpression re(QStringLiteral("^[£&](\\d+)\\s+(.*\\S)\\s*$"));
    const auto m = re.match(ligne);
    if (!m.hasMatch()) return std::nullopt;
    return Section{m.captured(1).toInt(), m.captured(2).toUpper()};
}

TFichierLu LitKW3(const QStringList& lignes) {
    TFichierLu f;
    QStringList noms, unites, nomsConst, unitesConst, commentaire;
    TPageLue* page = nullptr;
    // Starts at index 1 because the first line is the kw3 signature, which LitDonnees has already
    // checked.
    int i = 1;
    // The `n` lines after the header at line i.
    const auto bloc = [&](int n) {
        // When too few lines are left the call throws, and the refusal points one line past the
        // end. With 14 lines, i = 10 and n = 5 need index 14, which does not exist.
        if (i + n > lignes.size())
            throw Refus{int(lignes.size()) + 1, 0, QStringLiteral("fichier tronqué")};
        QStringList b = lignes.mid(i, n);
        i += n;
        return b;
    };
    while (i < lignes.size()) {
        const QString& l = lignes[i];
        // Blank lines between sections are passed over.
        if (l.trimmed().isEmpty()) {
            ++i;
            continue;
        }
        const auto s = LitSection(l);
        // Any other line outside a block is refused at column 1, because every block is measured
        // by its header's count.
        if (!s) throw Refus{i + 1, 1, QStringLiteral("en-tête de section attendu")};
        // This is the header's 1-based line, used for refusals about the whole section.
        const int numero = i + 1;
        ++i;
        if (s->nom == QLatin1String("NOM VAR")) {
            noms = bloc(s->nombre);
            // The first name belongs to the abscissa, so 1 to MaxVoies + 1 names are accepted.
            if (noms.size() < 1 || noms.size() > TEchantillons::MaxVoies + 1)
                throw Refus{numero, 0, QStringLiteral("de 1 à 9 voies et l'abscisse attendues")};
        } else if (s->nom == QLatin1String("UNITE VAR")) {
            unites = bloc(s->nombre);
        } else if (s->nom == QLatin1String("NOM CONST")) {
            nomsConst = bloc(s->nombre);
        } else if (s->nom == QLatin1String("UNITE CONST")) {
            unitesConst = bloc(s->nombre);
        } else if (s->nom == QLatin1String("GRANDEURS")) {
            commentaire.clear();
            // A later GRANDEURS block replaces the comment, and each of its lines loses one
            // leading apostrophe.
            for (QString c : bloc(s->nombre))
                commentaire.append(c.startsWith(QLatin1Char('\'')) ? c.mid(1) : c);
        } else if (s->nom == QLatin1String("PAGE COMMENT")) {
            if (noms.isEmpty()) throw Refus{numero, 0, QStringLiteral("page avant les noms")};
            // A page takes the names, units, constant names and comment read so far. Such sections
            // read after it only affect later pages.
            f.pages.append(TPageLue{});
            // `page` points into f.pages and is set again at each new page. VALEUR VAR, VALEUR
            // CONST and REPERE fill the latest page.
            page = &f.pages.last();
            page->titre = bloc(s->nombre).join(QLatin1Char(' '));
            page->NomX = DecodeGrec(noms.value(0));
            page->UniteX = DecodeGrec(unites.value(0));
            // Channel v takes name v. A missing unit gives an empty string through value().
            for (int v = 1; v < noms.size(); ++v)
                page->voies.append({DecodeGrec(noms[v]), DecodeGrec(unites.value(v)), {}});
            page->infos.Commentaire = commentaire;
            // Const1 and Const2 tell whether one or two constant names were given.
            page->infos.Const1 = !nomsConst.isEmpty();
            page->infos.Const2 = nomsConst.size() > 1;
            page->infos.Nom1 = DecodeGrec(nomsConst.value(0));
            page->infos.Nom2 = DecodeGrec(nomsConst.value(1));
            page->infos.Unite1 = DecodeGrec(unitesConst.value(0));
            page->infos.Unite2 = DecodeGrec(unitesConst.value(1));
        } else if (s->nom == QLatin1String("VALEUR VAR")) {
            if (!page) throw Refus{numero, 0, QStringLiteral("valeurs avant « PAGE COMMENT »")};
            // i now indexes the block's first row, so i + 1 is that row's 1-based line.
            const int premiere = i + 1;
            const QStringList b = bloc(s->nombre);
            for (int k = 0; k < b.size(); ++k) {
                // Fields are separated by runs of spaces. A row must hold the abscissa and then
                // one value per channel.
                const QStringList champs = b[k].split(QLatin1Char(' '), Qt::SkipEmptyParts);
                if (champs.size() != page->voies.size() + 1)
                    throw Refus{premiere + k, 0,
                                QStringLiteral("%1 valeurs attendues, %2 trouvées")
                                    .arg(page->voies.size() + 1)
                                    .arg(champs.size())};
                for (int c = 0; c < champs.size(); ++c) {
                    double x;
                    if (!LitValeur(champs[c], x))
                        throw Refus{premiere + k, c + 1,
                                    QStringLiteral("nombre illisible « %1 »").arg(champs[c])};
                    (c == 0 ? page->abscisses : page->voies[c - 1].valeurs).push_back(x);
                }
            }
            // Checked after the whole block and reported at its header. Several VALEUR VAR blocks
            // add to the same page.
            VerifieTaille(*page, numero);
        } else if (s->nom == QLatin1String("VALEUR CONST")) {
            const QStringList b = bloc(s->nombre);
            // Before any page exists, the values are read past and dropped.
            if (page) {
                page->infos.Valeur1 = b.value(0);
                page->infos.Valeur2 = b.value(1);
            }
        } else if (s->nom == QLatin1String("REPERE")) {
            const int premiere = i + 1;
            const QStringList b = bloc(s->nombre);
            // Because of the `page &&` test, markers that come before any page are consumed but
            // not read.
            for (int k = 0; page && k < b.size(); ++k) {
                // A marker line holds the position, a tab, then the label, which is the rest of
                // the line with any further tabs included.
                const QString valeur = b[k].section(QLatin1Char('\t'), 0, 0);
                double x;
                // An empty position passes LitValeur as NaN, so the NaN test is what refuses it.
                if (!LitValeur(valeur, x) || estNaN(x))
                    throw Refus{premiere + k, 1, QStringLiteral("repère illisible")};
                page->reperes.append({x, b[k].section(QLatin1Char('\t'), 1)});
            }
        } else {
            // Sections of other programs (and "ACQUISITION") are passed over.
            bloc(s->nombre);
        }
    }
    // A file whose sections hold no PAGE COMMENT is refused, with the refusal pointing at its last
    // line.
    if (f.pages.isEmpty()) throw Refus{int(lignes.size()), 0, QStringLiteral("aucune page")};
    return f;
}

// Tab wins over semicolon and semicolon over comma: "t;y" gives ';', and a header with both a tab
// and ';' gives tab. Only the header line is looked at, and rows are split by the same character.
QChar Separateur(const QString& entete) {
    if (entete.contains(QLatin1Char('\t'))) return QLatin1Char('\t');
    if (entete.contains(QLatin1Char(';'))) return QLatin1Char(';');
    return QLatin1Char(',');
}

TFichierLu LitTable(const QStringList& lignes) {
    TFichierLu f;
    if (lignes.size() < 2) throw Refus{1, 0, QStringLiteral("noms et unités attendus")};
    const QChar sep = Separateur(lignes[0]);
    const QStringList noms = lignes[0].split(sep);
    const QStringList unites = lignes[1].split(sep);
    // The header must name at least the abscissa and one channel.
    if (noms.size() < 2 || noms.size() > TEchantillons::MaxVoies + 1)
        throw Refus{1, 0, QStringLiteral("de 1 à 9 voies et l'abscisse attendues")};
    const auto nouvellePage = [&] {
        TPageLue p;
        p.NomX = noms[0].trimmed();
        // The units line may have fewer fields than the names line; any missing unit is empty.
        p.UniteX = unites.value(0).trimmed();
        for (int v = 1; v < noms.size(); ++v)
            p.voies.append({noms[v].trimmed(), unites.value(v).trimmed(), {}});
        f.pages.append(p);
    };
    // The first page exists before any row, so markers or constants that come before the first row
    // go on it.
    nouvellePage();
    // After a block of markers or constants, rows start the next page.
    bool apresBloc = false;
    for (int i = 2; i < lignes.size(); ++i) {
        const QString& l = lignes[i];
        if (l.trimmed().isEmpty()) continue;
        // Markers and constants go on the latest page, which is the one holding the rows just
        // before them.
        TPageLue& page = f.pages.last();
        if (l.trimmed() == QLatin1String("REPERE")) {
            // The block runs over the following lines that contain a tab. It ends at the first
            // line without one, and that line is then read normally.
            while (i + 1 < lignes.size() && lignes[i + 1].contains(QLatin1Char('\t'))) {
                ++i;
                double x;
                if (!LitValeur(lignes[i].section(QLatin1Char('\t'), 0, 0), x) || estNaN(x))
                    throw Refus{i + 1, 1, QStringLiteral("repère illisible")};
                page.reperes.append({x, lignes[i].section(QLatin1Char('\t'), 1)});
            }
            apresBloc = true;
            continue;
        }
        if (const auto s = LitSection(l); s && s->nom == QLatin1String("VALEUR CONST")) {
            // All the lines of the count must exist. With 10 lines, a header at index 7 with count
            // 2 needs indices 8 and 9 and passes; count 3 throws.
            if (i + s->nombre >= lignes.size())
                throw Refus{i + 1, 0, QStringLiteral("fichier tronqué")};
            page.infos.Const1 = s->nombre > 0;
            page.infos.Const2 = s->nombre > 1;
            page.infos.Nom1 = QStringLiteral("C1");
            page.infos.Nom2 = QStringLiteral("C2");
            page.infos.Valeur1 = lignes[i + 1].trimmed();
            // Only the first two lines are kept as values, but i skips every line of the count.
            if (s->nombre > 1) page.infos.Valeur2 = lignes[i + 2].trimmed();
            i += s->nombre;
            apresBloc = true;
            continue;
        }
        // For example, rows, then a REPERE block, then more rows give two pages, with the markers
        // on the first.
        if (apresBloc) {
            nouvellePage();
            apresBloc = false;
        }
        TPageLue& p = f.pages.last();
        const QStringList champs = l.split(sep);
        // Each row must have exactly as many fields as the header has names.
        if (champs.size() != noms.size())
            throw Refus{i + 1, 0,
                        QStringLiteral("%1 colonnes attendues, %2 trouvées")
                            .arg(noms.size())
                            .arg(champs.size())};
        for (int c = 0; c < champs.size(); ++c) {
            double x;
            // Channel cells may be missing (NaN), but the abscissa may never be.
            if (!LitValeur(champs[c], x) || (c == 0 && estNaN(x)))
                throw Refus{i + 1, c + 1,
                            QStringLiteral("nombre illisible « %1 »").arg(champs[c].trimmed())};
            (c == 0 ? p.abscisses : p.voies[c - 1].valeurs).push_back(x);
        }
        VerifieTaille(p, i + 1);
    }
    return f;
}
} // namespace

TFichierLu LitDonnees(const QByteArray& octets) {
    // Decoded as cp1252 first. The UTF-8 reading replaces it when it has no replacement character;
    // for plain ASCII both give the same text.
    QString texte = depuisCp1252(octets);
    // Written in UTF-8 by another program: read as such.
    if (const QString utf8 = QString::fromUtf8(octets); !utf8.contains(QChar::ReplacementCharacter))
        texte = utf8;
    // Without this step, a byte-order mark would stay at the start of the first name or of the kw3
    // signature.
    if (texte.startsWith(QChar(0xFEFF))) texte.remove(0, 1);
    // Split on LF, then any CR left at a line end is dropped, so LF and CR LF files read alike.
    QStringList lignes = texte.split(QLatin1Char('\n'));
    for (QString& l : lignes)
        if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
    // Trailing empty lines are dropped so that a final line end adds no line.
    while (!lignes.isEmpty() && lignes.last().isEmpty())
        lignes.removeLast();
    try {
        if (lignes.isEmpty()) throw Refus{1, 0, QStringLiteral("fichier vide")};
        if (lignes[0].startsWith(QLatin1String("MORVALDE KALVENTO"))) return LitKW3(lignes);
        return LitTable(lignes);
    } catch (const Refus& r) {
        // Only a Refus is caught here. The result has no pages and carries the message naming the
        // line.
        return {{}, Message(r)};
    }
}

TFichierLu LitFichierDonnees(const QString& chemin) {
    QFile fichier(chemin);
    // When the file cannot be opened, the path goes in the message and nothing is read.
    if (!fichier.open(QIODevice::ReadOnly))
        return {{}, QStringLiteral("Impossible d'ouvrir ") + chemin};
    return LitDonnees(fichier.readAll());
}

TPageLue PageDe(const TPageDonnees& acq) {
    const TEchantillons& g = acq.graphe;
    TPageLue p;
    p.NomX = g.mondeX.Nom;
    p.UniteX = g.mondeX.Unite;
    // Only the first NbrePoints samples of each vector are copied.
    p.abscisses.assign(g.mondeX.valeur.begin(), g.mondeX.valeur.begin() + g.NbrePoints);
    for (int v = 0; v < g.NbreVoies; ++v) {
        const Tappareil* a = acq.AppareilAcq[v];
        // When channel v has an instrument, its symbol and unit are used; otherwise the store's
        // channel name and unit are taken.
        p.voies.append({a ? a->SymboleGrandeur : g.mondeY[v].Nom,
                        a ? a->UniteGrandeur : g.mondeY[v].Unite,
                        {g.mondeY[v].valeur.begin(), g.mondeY[v].valeur.begin() + g.NbrePoints}});
    }
    p.reperes = g.ListeRepere;
    p.infos = acq.InfosPage;
    return p;
}
