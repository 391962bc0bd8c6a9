#pragma once

#include "exchange/clientmqtt.h"

#include <QList>
#include <QObject>
#include <QString>
#include <map>
#include <memory>

class QFile;
class QLockFile;
class QTemporaryDir;

// One channel of a bench as the class view knows it.
struct TVoieBanc {
    QString appareil;
    QString symbole;
    QString unite;
    double valeur = qQNaN();
    // "stable", "instable", "muette" or empty before the first word.
    QString stabilite;
    bool recue = false;
    quint32 recueMs = 0; // the program's clock when its last live value came
};

struct TEchantillonRecu {
    int index = 0;
    double abscisse = 0;
    QList<double> valeurs; // NaN for null
};

// A bench found by its retained description.
struct TBanc {
    static constexpr int MaxVoies = 9;
    QString nom;
    QString mode;
    QString etat;
    QString version;
    QString nomAbscisse;
    QString uniteAbscisse;
    int deltat = 0;
    int duree = 0;
    bool enLigne = true;
    // Shown once its description came; other topics may come first.
    bool decrit = false;
    int echantillonsIgnores = 0;
    QString probleme;
    QList<TVoieBanc> voies;
    // The samples received are kept on disk by the model; here only their count, the last one
    // and, for the tile's curve, one sample in pasApercu (at most TModeleClasse::maxApercu).
    int nombreEchantillons = 0;
    TEchantillonRecu dernier;
    QList<TEchantillonRecu> apercu;
    int pasApercu = 1;
    int fichier = -1; // its file in the model's private folder
    // The thinned run and its last sample: what the small curve draws.
    [[nodiscard]] QList<TEchantillonRecu> courbe() const;
    // A channel silent for this long shows red.
    [[nodiscard]] bool muette(int v, quint32 maintenantMs) const;
    [[nodiscard]] bool arretee() const;
};

// What the class view was given and did not take.
struct TRebuts {
    qint64 malformes = 0;
    qint64 tropGrands = 0;
    qint64 sujetsInconnus = 0;
    qint64 nomsInterdits = 0;
    qint64 tropNombreux = 0; // benches beyond the cap, samples beyond a bench's cap
    [[nodiscard]] qint64 total() const {
        return malformes + tropGrands + sujetsInconnus + nomsInterdits + tropNombreux;
    }
    [[nodiscard]] QString Texte() const;
};

// The class view's data, without any window: it listens under "<prefixe>/+/..." and keeps one
// bench per retained description, with its live values. The samples received go, as they come,
// to one file per bench in a private folder (owner only, in the user's cache folder, removed
// with the model, or by the next view when a killed one left it), from which "Rassembler les
// données" writes its csv files. It only listens. Whatever does not fit (malformed, oversized,
// unknown topics, names holding "/ + #", too many benches or samples) is counted and dropped, so
// memory stays bounded whatever the run's length.
class TModeleClasse : public QObject {
    Q_OBJECT

public:
    static constexpr int tailleMaxMessage = 16 * 1024;
    static constexpr int maxBancs = 64;
    static constexpr int maxEchantillons = 100000;
    static constexpr qint64 silenceMs = 5000;
    static constexpr int maxApercu = 256;

    explicit TModeleClasse(const QString& prefixe = QStringLiteral("telmira"),
                           QObject* parent = nullptr);
    ~TModeleClasse() override;

    // Subscribes through its own client.
    void Ecoute(const TConnexionMqtt& connexion);
    // Also reachable without a broker (tests, the benchmark).
    void Traite(const QList<TMessageMqtt>& messages);

    [[nodiscard]] const QList<TBanc>& bancs() const { return bancs_; }
    [[nodiscard]] const TRebuts& rebuts() const { return rebuts_; }
    [[nodiscard]] bool connecte() const;
    // Writes "<banc>.csv" for every bench with samples into `dossier`; the files written.
    [[nodiscard]] QStringList Rassemble(const QString& dossier) const;
    // The file name a bench gets (its name, with what a file system refuses replaced).
    [[nodiscard]] static QString NomFichier(const QString& banc);
    // A bench's samples as kept on disk (empty for an unknown bench).
    [[nodiscard]] QList<TEchantillonRecu> Echantillons(const QString& banc) const;
    // Why the samples received cannot be kept (empty while they can).
    [[nodiscard]] const QString& erreurEchantillons() const { return erreur_; }

Q_SIGNALS:
    // Something a tile shows changed (one signal per batch of messages).
    void change();
    void connexionChangee(bool connecte);
    // Once: the samples received can no longer be kept (erreurEchantillons()).
    void echantillonsPerdus(const QString& texte);

private:
    void TraiteUn(const TMessageMqtt& m);
    TBanc* banc(QStringView nom);
    bool LitDescription(TBanc& b, const QByteArray& contenu);
    bool LitEchantillon(TBanc& b, const QByteArray& contenu);
    bool LitEvenement(TBanc& b, const QByteArray& contenu);
    void Garde(TBanc& b, TEchantillonRecu e);
    // Forgets the bench's samples from index `depuis` on (0: all of them).
    void Oublie(TBanc& b, int depuis);
    QFile* fichier(TBanc& b);
    void Perdu(const QString& raison);

    const QString prefixe_;
    std::unique_ptr<TClientMqtt> client_;
    QList<TBanc> bancs_;
    TRebuts rebuts_;
    std::unique_ptr<QTemporaryDir> dossier_;
    std::unique_ptr<QLockFile> verrou_;
    std::map<int, std::unique_ptr<QFile>> fichiers_;
    int fichiersCrees_ = 0;
    QString erreur_;
};
