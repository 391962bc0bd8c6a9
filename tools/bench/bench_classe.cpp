// The class benchmark's two halves, run as two processes by classe.sh:
//   bench_classe --charge mqtt://HOTE:PORT BANCS SECONDES [--vitrine]
//       simulated benches, each publishing its description, 9 live values every 100 ms and a
//       sample a second; a value is its publication time (ms modulo 10^6, in seconds), so that
//       the view can tell the delay. --vitrine publishes lifelike values instead (captures).
//   bench_classe --vue mqtt://HOTE:PORT SECONDES [--capture FICHIER.png]
//       the class view's window; prints its share of a core and its resident memory at the
//       start of the measure and every minute, then the median and worst delay from publication to
//       the tiles drawn again;
//       --capture FICHIER.png saves the window at the end.
#include "classe/modeleclasse.h"
#include "display/fenetreclasse.h"
#include "exchange/clientmqtt.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <sys/resource.h>
#include <vector>

namespace {
constexpr qint64 modulo = 1000000;

qint64 horodatage() {
    return QDateTime::currentMSecsSinceEpoch() % modulo;
}

double secondesProcesseur() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double rssMio() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& l : f.readAll().split('\n'))
        if (l.startsWith("VmRSS:")) return l.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    return 0;
}

const char* symboles[] = {"pH", "σ", "T", "U", "I", "O2", "P", "A", "V"};
const char* unites[] = {"", "mS/cm", "°C", "V", "mA", "mg/L", "hPa", "", "mL"};

int charge(const TConnexionMqtt& c, int bancs, int secondes, bool vitrine) {
    std::vector<std::unique_ptr<TClientMqtt>> clients;
    const auto nom = [](int b) {
        return QStringLiteral("banc-%1").arg(b + 1, 2, 10, QLatin1Char('0'));
    };
    const auto voies = [vitrine](int b) { return vitrine ? 1 + b % 4 : 9; };
    for (int b = 0; b < bancs; ++b) {
        auto client = std::make_unique<TClientMqtt>(QStringLiteral("charge-") + nom(b));
        client->Testament(QStringLiteral("telmira/%1/connexion").arg(nom(b)), "hors_ligne", true);
        client->Connecte(c);
        QJsonArray v;
        for (int i = 0; i < voies(b); ++i)
            v.append(QJsonObject{{"appareil", "simulé"},
                                 {"symbole", QString::fromUtf8(symboles[i])},
                                 {"unite", QString::fromUtf8(unites[i])}});
        const bool arretee = vitrine && b % 7 == 3;
        const QJsonObject d{{"version", "bench"},
                            {"banc", nom(b)},
                            {"mode", "temps"},
                            {"etat", arretee ? "terminee" : "en_cours"},
                            {"deltat", 1},
                            {"duree", secondes},
                            {"abscisse", QJsonObject{{"nom", "t"}, {"unite", "s"}}},
                            {"voies", v}};
        client->Publie(QStringLiteral("telmira/%1/description").arg(nom(b)),
                       QJsonDocument(d).toJson(QJsonDocument::Compact), 1, true);
        client->Publie(QStringLiteral("telmira/%1/evenement").arg(nom(b)), R"({"type":"debut"})",
                       1);
        clients.push_back(std::move(client));
    }
    QElapsedTimer depuis;
    depuis.start();
    int tour = 0;
    QTimer direct;
    QObject::connect(&direct, &QTimer::timeout, [&] {
        ++tour;
        const double t = depuis.elapsed() / 1000.0;
        for (int b = 0; b < bancs; ++b) {
            TClientMqtt& client = *clients[std::size_t(b)];
            // In the showcase one bench left and one has a silent channel.
            if (vitrine && b == 5 && t > 3) {
                if (client.connecte()) {
                    client.Publie(QStringLiteral("telmira/%1/connexion").arg(nom(b)), "hors_ligne",
                                  1, true);
                    client.Deconnecte(500);
                }
                continue;
            }
            QJsonArray valeurs;
            for (int i = 0; i < voies(b); ++i) {
                const double x = vitrine ? 4 + i * 3 + 2 * std::sin(t / (8 + b) + i) + 0.05 * b
                                         : double(horodatage()) / 1000.0;
                valeurs.append(x);
                if (vitrine && b == 2 && i == 0 && t > 2) continue;
                client.Publie(QStringLiteral("telmira/%1/voie/%2/valeur").arg(nom(b)).arg(i + 1),
                              QByteArray::number(x, 'f', 3));
                if (tour % 10 == 1)
                    client.Publie(
                        QStringLiteral("telmira/%1/voie/%2/stabilite").arg(nom(b)).arg(i + 1),
                        (b + i + tour / 30) % 3 ? "stable" : "instable", 0, true);
            }
            if (tour % 10 == 0 && !(vitrine && b % 7 == 3 && t > 20))
                client.Publie(QStringLiteral("telmira/%1/echantillon").arg(nom(b)),
                              QJsonDocument(QJsonObject{{"index", tour / 10 - 1},
                                                        {"abscisse", t},
                                                        {"valeurs", valeurs}})
                                  .toJson(QJsonDocument::Compact),
                              1);
        }
        if (depuis.elapsed() >= secondes * 1000LL) QCoreApplication::quit();
    });
    direct.start(100);
    return QCoreApplication::exec();
}

int vue(const TConnexionMqtt& c, int secondes, const QString& capture) {
    TModeleClasse modele;
    TFenetreClasse fenetre(modele);
    fenetre.resize(1600, 1000);
    fenetre.show();
    // Values seen and not drawn yet: their publication times.
    std::vector<std::vector<double>> vus;
    std::vector<qint64> enAttente;
    // Delays counted per millisecond (the last cell: 10 s or more), so that the measure itself
    // does not grow with the run.
    std::vector<qint64> delais(10001, 0);
    qint64 nombre = 0;
    bool mesure = false;
    QObject::connect(&modele, &TModeleClasse::change, [&] {
        const auto& bancs = modele.bancs();
        vus.resize(std::size_t(bancs.size()));
        for (qsizetype b = 0; b < bancs.size(); ++b) {
            auto& v = vus[std::size_t(b)];
            v.resize(std::size_t(bancs[b].voies.size()), qQNaN());
            for (qsizetype i = 0; i < bancs[b].voies.size(); ++i) {
                const double x = bancs[b].voies[i].valeur;
                if (x == v[std::size_t(i)] || !std::isfinite(x)) continue;
                v[std::size_t(i)] = x;
                if (mesure) enAttente.push_back(qint64(std::llround(x * 1000)));
            }
        }
    });
    QObject::connect(&fenetre.tuiles(), &TTuilesClasse::rafraichies, [&] {
        const qint64 maintenant = horodatage();
        for (qint64 publie : enAttente) {
            ++delais[std::size_t(std::min<qint64>((maintenant - publie + modulo) % modulo, 10000))];
            ++nombre;
        }
        enAttente.clear();
    });
    modele.Ecoute(c);
    // Ten seconds to find every bench, then the measure.
    constexpr int chauffe = 10;
    double cpu0 = 0, rss0 = 0;
    QElapsedTimer mur;
    QTimer::singleShot(chauffe * 1000, [&] {
        mesure = true;
        cpu0 = secondesProcesseur();
        rss0 = rssMio();
        mur.start();
        std::printf("début de la mesure : %lld bancs, RSS %.1f Mio\n",
                    qlonglong(modele.bancs().size()), rss0);
        std::fflush(stdout);
    });
    QTimer releve;
    QObject::connect(&releve, &QTimer::timeout, [&] {
        if (!mesure || mur.elapsed() < 1000) return;
        std::printf("%4lld s  processeur %.2f %%  RSS %.1f Mio\n", mur.elapsed() / 1000,
                    100 * (secondesProcesseur() - cpu0) / (mur.elapsed() / 1000.0), rssMio());
        std::fflush(stdout);
    });
    releve.start(60000);
    QTimer::singleShot((chauffe + secondes) * 1000, [] { QCoreApplication::quit(); });
    QCoreApplication::exec();
    // A capture's values are lifelike, not timestamps: no delay to tell.
    if (!capture.isEmpty()) return fenetre.grab().save(capture) ? 0 : 1;
    const double part = 100 * (secondesProcesseur() - cpu0) / (mur.elapsed() / 1000.0);
    if (nombre == 0) {
        std::printf("aucune valeur reçue\n");
        return 1;
    }
    // The delay below which a share of the values was drawn.
    const auto rang = [&](double part) {
        qint64 cumul = 0;
        for (std::size_t ms = 0; ms < delais.size(); ++ms)
            if ((cumul += delais[ms]) > qint64(part * double(nombre - 1))) return qint64(ms);
        return qint64(delais.size() - 1);
    };
    std::printf("vue de la classe, %d s : processeur %.2f %% d'un cœur, %lld valeurs\n"
                "RSS : %.1f Mio au début, %.1f Mio à la fin (%+.2f Mio)\n"
                "publication → tuile : médiane %lld ms, 99e centile %lld ms, pire %lld ms\n"
                "messages ignorés : %lld\n",
                secondes, part, nombre, rss0, rssMio(), rssMio() - rss0, rang(0.5), rang(0.99),
                rang(1.0), modele.rebuts().total());
    return 0;
}
} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    const QStringList a = QCoreApplication::arguments();
    TConnexionMqtt c;
    if (a.size() < 4 || !LitAdresseMqtt(a[2], c)) {
        std::fprintf(stderr,
                     "bench_classe --charge URL BANCS SECONDES [--vitrine] | --vue URL SECONDES\n");
        return 2;
    }
    if (a[1] == QLatin1String("--charge") && a.size() >= 5)
        return charge(c, a[3].toInt(), a[4].toInt(), a.contains(QStringLiteral("--vitrine")));
    if (a[1] == QLatin1String("--vue"))
        return vue(c, a[3].toInt(),
                   a.size() >= 6 && a[4] == QLatin1String("--capture") ? a[5] : QString());
    return 2;
}
