#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

// Where and how to reach a broker.
struct TConnexionMqtt {
    QString hote = QStringLiteral("127.0.0.1");
    int port = 1883;
    QString utilisateur;
    QString motDePasse;
    bool tls = false;
    // Certificate authority that signed the broker's certificate (TLS only).
    QString fichierCA;
};

// "mqtt://HOST:PORT" (or "HOST:PORT", "HOST"; port 1883 by default, 8883 for "mqtts://", which
// also turns TLS on); false when the text is no such address.
[[nodiscard]] bool LitAdresseMqtt(const QString& texte, TConnexionMqtt& connexion);

struct TMessageMqtt {
    QString sujet;
    QByteArray contenu;
    bool conserve = false;
};

// A small Qt face of libmosquitto. The library's network loop runs on its own thread, so that
// nobody here ever waits on the network: publications are queued (QoS 1 ones are kept while the
// broker is away and sent in order once it is back), the connection is retried with a growing
// delay, and what arrives is handed to this object's thread in batches.
class TClientMqtt : public QObject {
    Q_OBJECT

public:
    // `sessionDurable`: the broker keeps the subscriptions and the messages for this client id
    // while it is away.
    explicit TClientMqtt(const QString& idClient, bool sessionDurable = false,
                         QObject* parent = nullptr);
    ~TClientMqtt() override;
    TClientMqtt(const TClientMqtt&) = delete;
    TClientMqtt& operator=(const TClientMqtt&) = delete;

    // Before Connecte: what the broker publishes for us when we vanish.
    void Testament(const QString& sujet, const QByteArray& contenu, bool conserve);
    // Starts the connection (and its retries); false when the settings are unusable.
    bool Connecte(const TConnexionMqtt& connexion);
    // Waits (at most attenteMs) for the queue to empty, says goodbye (no testament) and stops
    // the network thread.
    void Deconnecte(int attenteMs = 1000);
    // QoS 1 and 2 messages the broker has not acknowledged yet.
    [[nodiscard]] int enAttente() const;
    // QoS 0 messages are dropped while disconnected; QoS 1 and 2 ones wait in the queue.
    bool Publie(const QString& sujet, const QByteArray& contenu, int qos = 0,
                bool conserve = false);
    // The same with the topic already in UTF-8 (no conversion per message).
    bool PublieUtf8(const QByteArray& sujet, QByteArrayView contenu, int qos = 0,
                    bool conserve = false);
    // Kept and subscribed again at every connection.
    void Abonne(const QString& filtre, int qos = 0);
    [[nodiscard]] bool connecte() const;
    // Messages received since the start.
    [[nodiscard]] qint64 recus() const;

Q_SIGNALS:
    void connexionEtablie();
    void connexionPerdue();
    void messagesRecus(const QList<TMessageMqtt>& messages);
    // Why the broker cannot be reached, in French (a refused certificate, an unreadable
    // authority file...); said once, not at every retry.
    void erreur(const QString& texte);

private:
    struct Prive;
    const std::unique_ptr<Prive> d;
    void Distribue();
    void ChangeConnexion(bool etablie);
    void Signale(const QString& texte);
    void SignaleJournal(const QString& ligne);
};
