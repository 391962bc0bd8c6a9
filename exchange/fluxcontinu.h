#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Where and how a continuous recording writes: the file the user chose (".csv" ends its lines
// with LF, anything else with CR LF), and when a new numbered file starts.
struct TReglagesContinu {
    QString chemin;
    // A new file starts before one would exceed this size (bytes; 0: no limit).
    qint64 tailleMax = 0;
    // A new file starts with each day of the program's clock.
    bool parJour = false;
    // Rows kept in memory while no file can be written (bytes): past it the oldest waiting
    // rows are dropped, and a comment line tells how many when writing resumes.
    qint64 attenteMax = 16 * 1024 * 1024;
};

// Appends the rows of a continuous recording to a table file as they are taken: each row goes
// to the system at once (a killed program loses at most the row being written) and to the disk
// at least every 10 s. A run into a file that already holds rows appends after a comment line
// marking the gap, once a cut last line has been dropped. A failed write (disk full, file
// removed) keeps the rows in memory and, at most every 10 s, tries a new numbered file.
class TFluxContinu {
public:
    static constexpr quint32 delaiSynchro = 10000;
    static constexpr quint32 delaiReprise = 10000;

    // `entete`: the table's header lines, without their line ends.
    TFluxContinu(TReglagesContinu reglages, const QStringList& entete);
    ~TFluxContinu();
    TFluxContinu(const TFluxContinu&) = delete;
    TFluxContinu& operator=(const TFluxContinu&) = delete;

    // Opens the last file of the series (the chosen name, or its highest numbered one); false
    // when it cannot be written.
    bool ouvre();
    // One row (without its line end); false when it waits in memory.
    bool ajoute(const QString& ligne);
    // A comment line ("# " then the text), kept in order with the rows.
    bool commentaire(const QString& texte);
    // Called now and then: syncs what is not on disk yet, notices a removed file and tries to
    // write again after a failure.
    void entretien();
    void ferme();

    [[nodiscard]] QString fichier() const { return fichier_; }
    [[nodiscard]] qint64 taille() const { return taille_; }
    [[nodiscard]] qint64 lignesEcrites() const { return lignesEcrites_; }
    [[nodiscard]] qint64 lignesEnAttente() const { return attente_.size(); }
    // Rows dropped from the waiting ones and not yet told in the file.
    [[nodiscard]] qint64 lignesPerdues() const { return lignesPerdues_; }
    // Files started by this run, roll-overs and new files after a failure included.
    [[nodiscard]] int fichiersCommences() const { return fichiersCommences_; }
    [[nodiscard]] bool enPanne() const { return fd_ < 0 && ouvert_; }

    // The name of file number `numero` of a series: 0 is the chosen name, then
    // "mesures-001.csv", "mesures-002.csv"...
    [[nodiscard]] static QString nomNumerote(const QString& chemin, int numero);
    // Drops a cut last line (anything after the last line end); false when the file could not
    // be read or shortened.
    static bool repare(const QString& chemin);

private:
    bool ouvreNumero(int numero, bool reprise);
    bool ecrit(const QByteArray& octets);
    bool ecritLigne(const QByteArray& ligne);
    bool videAttente();
    void panne();
    void synchronise();
    [[nodiscard]] QByteArray enteteOctets() const;
    [[nodiscard]] bool changeFichier(qsizetype octets) const;

    TReglagesContinu reglages_;
    QStringList entete_;
    QByteArray fin_;
    QString fichier_;
    int numero_ = 0;
    int fd_ = -1;
    bool ouvert_ = false;
    qint64 taille_ = 0;
    qint64 lignesFichier_ = 0;
    qint64 lignesEcrites_ = 0;
    int fichiersCommences_ = 0;
    qint64 jour_ = 0;
    bool nonSynchronise_ = false;
    quint32 derniereSynchro_ = 0;
    quint32 dernierEssai_ = 0;
    QList<QByteArray> attente_;
    qint64 octetsAttente_ = 0;
    qint64 lignesPerdues_ = 0;
};
