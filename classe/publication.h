#pragma once

#include "exchange/clientmqtt.h"

#include <QJsonObject>
#include <QObject>
#include <QTimer>
#include <array>
#include <memory>

class TAcquisition;

// What a bench publishes and where; the settings "Classe" hold them (base/reglages.h).
struct TParametresPublication {
    TConnexionMqtt connexion;
    QString banc;
    QString prefixe = QStringLiteral("telmira");
};

// The bench's side of the class: it observes the engine and publishes, under
// "<prefixe>/<banc>/", its description (retained), the channels' live values at most ten times
// a second, every recorded sample and the run's events (QoS 1, kept in order while the broker is
// away). It never drives nor slows the engine: the network lives on the client's thread.
class TPublicationClasse : public QObject {
    Q_OBJECT

public:
    static constexpr int periodeDirectMs = 100;

    TPublicationClasse(TAcquisition& acq, const TParametresPublication& parametres,
                       QObject* parent = nullptr);
    ~TPublicationClasse() override;

    void Demarre();
    // Marks the bench offline and sends what is still queued (attenteMs at most).
    void Arrete(int attenteMs = 1000);
    [[nodiscard]] const TClientMqtt& client() const { return *client_; }
    // The retained description as it is published.
    [[nodiscard]] QJsonObject Description() const;
    [[nodiscard]] QString sujet(const QString& fin) const;

Q_SIGNALS:
    // Why nothing reaches the broker (TClientMqtt::erreur).
    void erreur(const QString& texte);

private:
    void PublieDescription();
    void PublieDirect();
    void PublieEchantillon(int i);
    void PublieEvenement(QJsonObject evenement);

    TAcquisition& acq_;
    const TParametresPublication parametres_;
    const std::unique_ptr<TClientMqtt> client_;
    QTimer direct_;
    QByteArray derniereDescription_;
    // The topics in UTF-8, made once: the live values are published ten times a second.
    std::array<QByteArray, 9> sujetsValeur_, sujetsStabilite_;
    QByteArray sujetEchantillon_, sujetEvenement_;
    std::array<bool, 9> aPublier_{};
    std::array<int, 9> stabilitePubliee_{};
    QString dernierProbleme_;
    bool enCours_ = false;
    bool demarre_ = false;
};
