#pragma once

#include "exchange/clientmqtt.h"

#include <QList>
#include <QObject>
#include <QString>
#include <array>
#include <memory>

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
    QList<TEchantillonRecu> echantillons;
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
// bench per retained description, with its live values and the samples received. It only
// listens. Whatever does not fit (malformed, oversized, unknown topics, names holding "/ + #",
// too many benches or samples) is counted and dropped, so memory stays bounded.
class TModeleClasse : public QObject {
    Q_OBJECT

public:
    static constexpr int tailleMaxMessage = 16 * 1024;
    static constexpr int maxBancs = 64;
    static constexpr int maxEchantillons = 100000;
    static constexpr qint64 silenceMs = 5000;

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

Q_SIGNALS:
    // Something a tile shows changed (one signal per batch of messages).
    void change();
    void connexionChangee(bool connecte);

private:
    void TraiteUn(const TMessageMqtt& m);
    TBanc* banc(const QString& nom);
    bool LitDescription(TBanc& b, const QByteArray& contenu);
    bool LitEchantillon(TBanc& b, const QByteArray& contenu);
    bool LitEvenement(TBanc& b, const QByteArray& contenu);

    const QString prefixe_;
    std::unique_ptr<TClientMqtt> client_;
    QList<TBanc> bancs_;
    TRebuts rebuts_;
};
