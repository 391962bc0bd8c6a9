/*
 * Wraps libmosquitto so that a Qt object can publish and subscribe while the library's loop runs
 * on its own thread. The library's callbacks run on that thread and touch only the locked or
 * atomic parts of Prive. They hand connection changes, log errors and received messages to the
 * object's thread as queued calls. Each publication is counted by message id between Confie, after
 * mosquitto_publish, and Parti, the library's report, so enAttente gives the QoS 1 and 2 messages
 * not yet acknowledged. Testament must come before Connecte, and the destructor disconnects.
 */
#include "exchange/clientmqtt.h"

#include <QFileInfo>
#include <QMetaObject>
#include <QThread>
#include <QUrl>
#include <atomic>
#include <mosquitto.h>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

bool LitAdresseMqtt(const QString& texte, TConnexionMqtt& connexion) {
    QString t = texte.trimmed();
    if (t.isEmpty()) return false;
    if (!t.contains(QLatin1String("://"))) t.prepend(QLatin1String("mqtt://"));
    const QUrl url(t, QUrl::StrictMode);
    const QString schema = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (schema != QLatin1String("mqtt") && schema != QLatin1String("mqtts")) ||
        (!url.path().isEmpty() && url.path() != QLatin1String("/")))
        return false;
    const bool tls = schema == QLatin1String("mqtts");
    const int port = url.port(tls ? 8883 : 1883);
    if (port <= 0 || port > 65535) return false;
    connexion.hote = url.host();
    connexion.port = port;
    if (tls) connexion.tls = true;
    return true;
}

namespace {
void initialiseBibliotheque() {
    static std::once_flag fait;
    // mosquitto_lib_init runs once per process, however many clients are built and from whichever
    // thread.
    std::call_once(fait, [] { mosquitto_lib_init(); });
}
} // namespace

struct TClientMqtt::Prive {
    struct Liberation {
        void operator()(mosquitto* m) const { mosquitto_destroy(m); }
    };
    std::unique_ptr<mosquitto, Liberation> mosq;
    bool boucleLancee = false;
    std::atomic<bool> connecte{false};
    std::atomic<qint64> recus{0};
    // QoS 1 and 2 messages not yet acknowledged by the broker.
    std::atomic<int> enAttente{0};
    // The library reports a QoS 0 message once sent and a QoS 1 or 2 one once acknowledged,
    // by id only: each id handed over is kept with its QoS until then. A report may come
    // before the id is known here; it waits in `avances`.
    std::mutex verrouEnvois;
    std::unordered_map<int, int> envois;
    std::unordered_set<int> avances;

    // Called once mosquitto_publish has given the id. The loop thread may already have reported
    // that id; then the early report and this record cancel out, and nothing is counted.
    void Confie(int mid, int qos) {
        std::lock_guard garde(verrouEnvois);
        if (avances.erase(mid) > 0) return;
        envois[mid] = qos;
        if (qos > 0) ++enAttente;
    }
    // A known id is forgotten, and the unacknowledged count drops if its QoS is above 0. An
    // unknown id is kept as an early report for Confie to match.
    void Parti(int mid) {
        std::lock_guard garde(verrouEnvois);
        const auto it = envois.find(mid);
        if (it == envois.end()) {
            avances.insert(mid);
            return;
        }
        if (it->second > 0) --enAttente;
        envois.erase(it);
    }
    // The connection lost: QoS 0 messages not sent are gone, QoS 1 and 2 ones will be sent again.
    // (An early report stays: its id is being recorded.)
    void Coupe() {
        std::lock_guard garde(verrouEnvois);
        // Only QoS 0 entries are dropped, because their reports will never come. QoS 1 and 2
        // entries stay counted until they are acknowledged after reconnection.
        std::erase_if(envois, [](const auto& e) { return e.second == 0; });
    }

    // Shared with the network thread.
    std::mutex verrou;
    // Filters with their QoS, replayed by the connect callback. Both Abonne and the network thread
    // use this list, hence the lock.
    std::vector<std::pair<QByteArray, int>> abonnements;
    QList<TMessageMqtt> arrivee;
    // True while a Distribue call is queued and has not run yet.
    bool distributionPrevue = false;

    // Only on the object's thread.
    TConnexionMqtt connexion;
    QString derniereErreur;
};

TClientMqtt::TClientMqtt(const QString& idClient, bool sessionDurable, QObject* parent)
    : QObject(parent), d(std::make_unique<Prive>()) {
    initialiseBibliotheque();
    const QByteArray id = idClient.toUtf8();
    // With no id, a clean session is forced: the second argument is true unless a durable session
    // and an id are both given. The object's address is the user data that every callback
    // receives.
    d->mosq.reset(mosquitto_new(id.isEmpty() ? nullptr : id.constData(),
                                !sessionDurable || id.isEmpty(), this));
    if (!d->mosq) return;
    mosquitto_int_option(d->mosq.get(), MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    // Retries wait 1 s at first, then longer each time, up to 30 s.
    mosquitto_reconnect_delay_set(d->mosq.get(), 1, 30, true);
    mosquitto_connect_callback_set(d->mosq.get(), [](mosquitto* m, void* obj, int rc) {
        auto* client = static_cast<TClientMqtt*>(obj);
        // A refused connection leaves the state and the subscriptions untouched.
        if (rc != 0) return;
        {
            std::lock_guard garde(client->d->verrou);
            // Every subscription is sent again at each accepted connection. This happens under the
            // lock, so Abonne cannot change the list meanwhile.
            for (const auto& [filtre, qos] : client->d->abonnements)
                mosquitto_subscribe(m, nullptr, filtre.constData(), qos);
        }
        // The connected state is changed only on the object's thread, through this queued call.
        QMetaObject::invokeMethod(
            client, [client] { client->ChangeConnexion(true); }, Qt::QueuedConnection);
    });
    mosquitto_publish_callback_set(d->mosq.get(), [](mosquitto*, void* obj, int mid) {
        static_cast<TClientMqtt*>(obj)->d->Parti(mid);
    });
    mosquitto_disconnect_callback_set(d->mosq.get(), [](mosquitto*, void* obj, int) {
        auto* client = static_cast<TClientMqtt*>(obj);
        client->d->Coupe();
        QMetaObject::invokeMethod(
            client, [client] { client->ChangeConnexion(false); }, Qt::QueuedConnection);
    });
    // The library says why a connection failed only in its log.
    mosquitto_log_callback_set(d->mosq.get(), [](mosquitto*, void* obj, int niveau, const char* t) {
        // Only error and warning lines go on. Each queued call carries its own copy of the text,
        // because the library's pointer is not kept.
        if (!(niveau & (MOSQ_LOG_ERR | MOSQ_LOG_WARNING)) || !t) return;
        auto* client = static_cast<TClientMqtt*>(obj);
        QMetaObject::invokeMethod(
            client, [client, ligne = QString::fromUtf8(t)] { client->SignaleJournal(ligne); },
            Qt::QueuedConnection);
    });
    mosquitto_message_callback_set(
        d->mosq.get(), [](mosquitto*, void* obj, const mosquitto_message* m) {
            auto* client = static_cast<TClientMqtt*>(obj);
            TMessageMqtt message{QString::fromUtf8(m->topic),
                                 QByteArray(static_cast<const char*>(m->payload), m->payloadlen),
                                 m->retain};
            bool prevoir = false;
            {
                std::lock_guard garde(client->d->verrou);
                client->d->arrivee.append(std::move(message));
                // exchange sets the flag and returns its old value, so only the message that finds
                // it false queues a Distribue.
                prevoir = !std::exchange(client->d->distributionPrevue, true);
            }
            // One hand-over for a whole burst of messages.
            if (prevoir)
                QMetaObject::invokeMethod(
                    client, [client] { client->Distribue(); }, Qt::QueuedConnection);
        });
}

TClientMqtt::~TClientMqtt() {
    // With 0 there is no wait for the queue. The network thread is stopped before Prive and the
    // mosquitto instance go, since the callbacks use both.
    Deconnecte(0);
}

void TClientMqtt::Testament(const QString& sujet, const QByteArray& contenu, bool conserve) {
    if (!d->mosq) return;
    const QByteArray s = sujet.toUtf8();
    // The testament is published at QoS 1.
    mosquitto_will_set(d->mosq.get(), s.constData(), int(contenu.size()), contenu.constData(), 1,
                       conserve);
}

bool TClientMqtt::Connecte(const TConnexionMqtt& c) {
    // A second Connecte while the loop runs is refused; Deconnecte must come first.
    if (!d->mosq || d->boucleLancee) return false;
    mosquitto* m = d->mosq.get();
    d->connexion = c;
    if (!c.utilisateur.isEmpty()) {
        const QByteArray u = c.utilisateur.toUtf8(), p = c.motDePasse.toUtf8();
        // The password is given only when it is not empty.
        mosquitto_username_pw_set(m, u.constData(), p.isEmpty() ? nullptr : p.constData());
    }
    if (c.tls) {
        const QByteArray ca = c.fichierCA.toLocal8Bit();
        if (!ca.isEmpty() && !QFileInfo(c.fichierCA).isReadable()) {
            Signale(QStringLiteral("Fichier de l'autorité de certification « %1 » introuvable "
                                   "ou illisible : connexion TLS au courtier %2:%3 impossible.")
                        .arg(c.fichierCA, c.hote)
                        .arg(c.port));
            return false;
        }
        if (mosquitto_tls_set(m, ca.isEmpty() ? nullptr : ca.constData(),
                              ca.isEmpty() ? "/etc/ssl/certs" : nullptr, nullptr, nullptr,
                              nullptr) != MOSQ_ERR_SUCCESS)
            return false;
    }
    const QByteArray hote = c.hote.toUtf8();
    // A broker absent at the start is retried by the loop, like one lost later.
    mosquitto_connect_async(m, hote.constData(), c.port, 30);
    if (mosquitto_loop_start(m) != MOSQ_ERR_SUCCESS) return false;
    d->boucleLancee = true;
    return true;
}

void TClientMqtt::Deconnecte(int attenteMs) {
    if (!d->mosq || !d->boucleLancee) return;
    mosquitto* m = d->mosq.get();
    // The queue gets a moment to empty (and the broker to come back).
    for (int t = 0; t < attenteMs && (d->enAttente > 0 || mosquitto_want_write(m)); t += 20)
        QThread::msleep(20);
    mosquitto_disconnect(m);
    // false: the loop thread is not forced; this waits for it to end after the disconnect above.
    mosquitto_loop_stop(m, false);
    d->boucleLancee = false;
    // Set here, so the queued report of this disconnection finds it already false and emits no
    // connexionPerdue.
    d->connecte = false;
}

bool TClientMqtt::Publie(const QString& sujet, const QByteArray& contenu, int qos, bool conserve) {
    return PublieUtf8(sujet.toUtf8(), contenu, qos, conserve);
}

bool TClientMqtt::PublieUtf8(const QByteArray& sujet, QByteArrayView contenu, int qos,
                             bool conserve) {
    if (!d->mosq) return false;
    // A QoS 0 message cannot wait for the broker, so it is refused at once while disconnected.
    if (qos == 0 && !d->connecte) return false;
    int mid = 0;
    const int rc = mosquitto_publish(d->mosq.get(), &mid, sujet.constData(), int(contenu.size()),
                                     contenu.data(), qos, conserve);
    // Without a connection a QoS 1 message stays in the queue all the same.
    const bool confie = rc == MOSQ_ERR_SUCCESS || (qos > 0 && rc == MOSQ_ERR_NO_CONN);
    // The library has filled mid by now; Confie may find its report already waiting in avances.
    if (confie) d->Confie(mid, qos);
    return confie;
}

void TClientMqtt::Abonne(const QString& filtre, int qos) {
    if (!d->mosq) return;
    const QByteArray f = filtre.toUtf8();
    std::lock_guard garde(d->verrou);
    d->abonnements.emplace_back(f, qos);
    // While disconnected, only the list changes; the connect callback subscribes on the next
    // connection.
    if (d->connecte) mosquitto_subscribe(d->mosq.get(), nullptr, f.constData(), qos);
}

int TClientMqtt::enAttente() const {
    return d->enAttente;
}

bool TClientMqtt::connecte() const {
    return d->connecte;
}

qint64 TClientMqtt::recus() const {
    return d->recus;
}

void TClientMqtt::Distribue() {
    QList<TMessageMqtt> lot;
    {
        std::lock_guard garde(d->verrou);
        // The swap takes the whole batch and leaves the list empty. Clearing the flag in the same
        // locked step means a message arriving just after queues a new Distribue.
        lot.swap(d->arrivee);
        d->distributionPrevue = false;
    }
    if (lot.isEmpty()) return;
    d->recus += lot.size();
    Q_EMIT messagesRecus(lot);
}

void TClientMqtt::Signale(const QString& texte) {
    // The same text is not emitted twice in a row, so a failure repeated at each retry is told
    // once.
    if (texte == d->derniereErreur) return;
    d->derniereErreur = texte;
    Q_EMIT erreur(texte);
}

void TClientMqtt::SignaleJournal(const QString& ligne) {
    const TConnexionMqtt& c = d->connexion;
    const QString courtier = QStringLiteral("%1:%2").arg(c.hote).arg(c.port);
    const QString autorite = c.fichierCA.isEmpty() ? QStringLiteral("du système")
                                                   : QStringLiteral("« %1 »").arg(c.fichierCA);
    // Log lines are matched by substring, the most specific first: a line with "certificate verify
    // failed" never reaches the general TLS case.
    if (ligne.contains(QLatin1String("certificate verify failed")))
        Signale(QStringLiteral("Certificat du courtier %1 refusé : il n'est pas signé par "
                               "l'autorité %2, ou ne porte pas ce nom. Rien n'est publié.")
                    .arg(courtier, autorite));
    else if (ligne.contains(QLatin1String("CA certificates")))
        Signale(QStringLiteral("L'autorité de certification %1 n'est pas un certificat lisible : "
                               "connexion TLS au courtier %2 impossible.")
                    .arg(autorite, courtier));
    else if (ligne.contains(QLatin1String("OpenSSL")) || ligne.contains(QLatin1String("TLS")))
        Signale(
            QStringLiteral("Connexion TLS au courtier %1 impossible (%2).").arg(courtier, ligne));
}

void TClientMqtt::ChangeConnexion(bool etablie) {
    // Cleared on every accepted connection, even a repeated one, so the next failure is told
    // again.
    if (etablie) d->derniereErreur.clear();
    if (d->connecte == etablie) return;
    d->connecte = etablie;
    if (etablie)
        Q_EMIT connexionEtablie();
    else
        Q_EMIT connexionPerdue();
}
