#pragma once

#include <QHash>
#include <QPixmap>
#include <QRect>
#include <QTimer>
#include <QWidget>

class QLabel;
class QPushButton;
class TModeleClasse;
struct TBanc;

// The tiles of the class, one per bench, drawn in one widget: with forty benches a widget per
// value would cost more than the drawing itself. Repaints are grouped (at most one every
// periodeMs) whatever the rate of the messages.
class TTuilesClasse : public QWidget {
    Q_OBJECT

public:
    static constexpr int periodeMs = 50;
    explicit TTuilesClasse(const TModeleClasse& modele, QWidget* parent = nullptr);
    // The grid for n tiles in a w×h area: columns, then rows, the tiles as large as they can be
    // at about 3:2.
    [[nodiscard]] static QSize Grille(int n, int largeur, int hauteur);

Q_SIGNALS:
    // The tiles were drawn again with what the model held.
    void rafraichies();

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void DessineTuile(class QPainter& p, const QRect& r, const TBanc& b, quint32 maintenant);
    const TModeleClasse& modele_;
    QTimer prevu_;
    // A bench's curve changes once a sample: drawn again only then, not at every repaint.
    struct TCourbe {
        qsizetype n = -1;
        int dernier = -1;
        QPixmap image;
    };
    QHash<QString, TCourbe> courbes_;
};

// "Classe": the window of the class view. It only listens: nothing in it reaches a bench.
class TFenetreClasse : public QWidget {
    Q_OBJECT

public:
    explicit TFenetreClasse(TModeleClasse& modele, QWidget* parent = nullptr);
    [[nodiscard]] TTuilesClasse& tuiles() const { return *tuiles_; }
    // "Rassembler les données": every bench's samples as csv in a folder the user picks.
    void Rassemble();

private:
    void MajEtat();
    TModeleClasse& modele_;
    TTuilesClasse* tuiles_;
    QLabel* etat_;
    QPushButton* rassembler_;
    QTimer battement_;
    QTimer rendMemoire_;
};
