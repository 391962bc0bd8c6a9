#pragma once

#include "acquisition/acquisition.h"
#include "display/graphe.h"
#include "settings/reglagesbalayage.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QStringList>
#include <array>
#include <memory>
#include <optional>

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QSpinBox;
class QTableView;
class TModeleGrille;
class QToolBar;
class QToolButton;
class QWidget;

// Offer the recently used instruments in the device selection dialog; read at start and
// written at close with the other settings.
extern bool listeAppRecente;

// The main window: it builds the controls, shows what the acquisition engine reports (channel
// values, samples, state, time base) and hands the user's commands to it. Its methods live in
// display/ (controls, plot, commands) and app/fermeture.cpp (settings and close).
class TCinetiqueMain : public QMainWindow {
    Q_OBJECT
    // The engine comes first: the plot draws its store.
    std::unique_ptr<TAcquisition> acq_;

public:
    // The tool bars' images and their side: drawn ahead on another thread at start-up.
    static constexpr int CoteImagesBarres = 24;
    [[nodiscard]] static QStringList ImagesBarres();

    explicit TCinetiqueMain(QWidget* parent = nullptr);
    ~TCinetiqueMain() override;

    [[nodiscard]] TAcquisition& acq() { return *acq_; }
    [[nodiscard]] const TAcquisition& acq() const { return *acq_; }

    // Commands
    void EnregistreBtnClick();
    void ToolButton3Click();
    void UndoBtnClick();
    void StopBtnClick();
    void ResetBtnClick();
    // A character typed in the keyboard box: false when it is to be discarded; Enter (CR)
    // validates the entry.
    bool ClavierEditKeyPress(QChar Key);
    void ValideClavierBtnClick();
    void DureeSBUpClick();
    void DureeSBDownClick();
    void DeltatSEChange();
    void DureeEditExit();
    void RedessineOscillo();
    // Moves the cursor crosses to the current values.
    void PlaceCurseurs();

    // Data files
    // Enables the file commands each time the file menu drops down.
    void ActiveMenuFichier();
    void SaveItemClick();
    void FilePageItemClick();
    void CopyBtnClick();
    // Shows the page information; a changed symbol forbids adding a page to the last file.
    void PageItemClick();
    // The page information, created at its first use.
    class TPageDlg* PageDlg();

    // Opened data, references and analysis (display/analysefenetre.cpp)
    // "Ouvrir des données…": a kw3, txt or csv file shown in place of the run.
    void OuvreDonneesItemClick();
    // False, after a message naming the line and column, when the file cannot be read; the
    // first page is shown, the others kept as references.
    bool OuvreFichierDonnees(const QString& chemin);
    void AjouteReferenceFichier();
    // The "Analyse" menu, built as it drops down.
    void PrepareMenuAnalyse();
    // A click on the plot while positions are asked for; false when none is.
    bool ClicAnalyse(int X, int Y);
    // An argument naming a data file opens it (once no box is open); false for other files.
    bool OuvreArgumentDonnees(const QString& argument);

    // Set-up files
    void ChargeconfigItemClick();
    void SauveconfigItemClick();
    // Loads an argument of the command line or of a second start when it names a tm2 file; it
    // waits until no dialog is open.
    void ChargeArgument(const QString& argument);
    // "--acquiert": loads the set-up, waits for the channels' first readings (10 s at most), as
    // a user does, then presses "Acquérir".
    void ChargeEtAcquiert(const QString& argument);
    // A second start handed this argument over; a tm2 file it names is loaded.
    void ArgumentRecu(const QString& argument);
    // The user's close was accepted: nothing handed over afterwards opens the window again.
    [[nodiscard]] bool fermee() const { return fermee_; }

    // Set-up dialogs
    // "Ajouter appareil ": the device selection dialog, then a new set-up when it changed one.
    void AddAppItemClick();
    // "Mode acquisition": the acquisition mode dialog.
    void AcquisitionItemClick();
    // A click on the keyboard panel: the mode dialog, where the typed quantity is chosen.
    void ClavierGBClick();
    // "Dosage": the burette's settings.
    void BuretteBtnClick();
    // A click on channel v's panel: that channel's instrument.
    void GroupBox1Click(int v);
    // The channel panels, axes and grid titles after a channel's instrument changed.
    void ActualiseVoies();
    // "Gestion &appareils": the device file management.
    void ConfigurationItemClick();
    // The analysis program's button ("Kalvento" or the program chosen): the page information,
    // then the transfer.
    void KalventoSaveBtnClick();
    // The transfer at the end of an acquisition asked for by GETDATA.
    void EnvoiFinGetdata();
    // "Programme d'analyse…": the choice of the program the samples go to.
    bool ProgrammeAnalyseItemClick();
    // The program chosen, among those found; with no choice and no Kalvento, the choice is
    // proposed first when `propose`. Invalid when there is none.
    struct TProgrammeAnalyse ProgrammeAnalyse(bool propose);
    // The button's caption and tooltip name the program chosen.
    void MajBoutonAnalyse();
    // "Exporter le graphique…" (PDF, SVG, PNG) and "Imprimer…".
    void ExporteGrapheItemClick();
    void ImprimeItemClick();
    // The graph's page as it would leave the program now.
    [[nodiscard]] class TPageGraphe PageGraphe() const;
    class TBalayageDlg* BalayageDlg();
    // The device selection dialog, created at its first use.
    class TChoixAppDlg* ChoixAppDlg();

    // Plot and window
    void OscilloPaint();
    void OscilloMouseDown(int X, int Y);
    void OscilloMouseMove(int X, int Y);
    void OscilloMouseUp(int X, int Y);
    void OscilloClick();
    void XUpDownChangingEx(bool haut);
    void YUpDownChangingEx(bool haut);
    // Fits every channel's axis (and the abscissa outside the time base) to the samples.
    void AjusteAxes();
    // Gives the plot's right axis to channel v (1 .. NbreVoies - 1), the status bar says so.
    void ChoisitAxeDroit(int v);
    [[nodiscard]] QString TexteAxeDroit() const;
    void PleinEcranBtnClick();
    void DispositionVoies();
    void FormResize();

    // The plot of the engine's samples.
    Tgraphe graphe;

    // Widgets of the channel panels, by channel.
    std::array<QLabel*, Tgraphe::MaxVoies> labels{};
    std::array<QGroupBox*, Tgraphe::MaxVoies> groupBoxs{};
    std::array<QToolButton*, Tgraphe::MaxVoies> speedButtons{};
    QStringList OldAppareilAcq; // kept sorted, no duplicates
    QString argumentTransmis;

    QToolBar* ToolBar1 = nullptr;
    QToolBar* ToolBar2 = nullptr;
    QToolButton* FichierBtn = nullptr;
    QToolButton* AjouterBtn = nullptr;
    QToolButton* ModeBtn = nullptr;
    QToolButton* AideBtn = nullptr;
    QToolButton* AProposBtn = nullptr;
    QToolButton* EnregistreBtn = nullptr;
    QToolButton* RepereBtn = nullptr;
    QToolButton* UndoBtn = nullptr;
    QToolButton* StopBtn = nullptr;
    QToolButton* ResetBtn = nullptr;
    QToolButton* KalventoSaveBtn = nullptr;
    QToolButton* CopyBtn = nullptr;
    QToolButton* PleinEcranBtn = nullptr;
    QToolButton* BuretteBtn = nullptr;
    QMenu* MenuFichier = nullptr;
    QAction* EnregistreNouveauFichierItem = nullptr;
    QAction* EnregistreNouvellePageItem = nullptr;
    QAction* PageItem = nullptr;
    QAction* EnregistreConfigItem = nullptr;
    QAction* ChargeConfigItem = nullptr;
    QAction* GestionAppareilsItem = nullptr;
    QAction* ExporteGrapheItem = nullptr;
    QAction* ImprimeItem = nullptr;
    QAction* ProgrammeAnalyseItem = nullptr;
    QAction* ClasseItem = nullptr;
    QAction* VueClasseItem = nullptr;
    QAction* QuitterItem = nullptr;
    QAction* OuvreDonneesItem = nullptr;
    QToolButton* AnalyseBtn = nullptr;
    QMenu* MenuAnalyse = nullptr;
    QLabel* StatusAnalyse = nullptr;
    QWidget* PanelTemps = nullptr;
    QLineEdit* DureeEdit = nullptr;
    QToolButton* DureeSBUp = nullptr;
    QToolButton* DureeSBDown = nullptr;
    QLabel* DeltaLabel = nullptr;
    QSpinBox* DeltatSE = nullptr;
    QLabel* NombreLabel = nullptr;
    class QSplitter* Separateur = nullptr;
    QWidget* PanelGrid = nullptr;
    QTableView* Grid = nullptr;
    // The grid's cells, read from the store.
    TModeleGrille* modeleGrille = nullptr;
    QWidget* PanelVoies = nullptr;
    QGroupBox* ClavierGB = nullptr;
    QLineEdit* ClavierEdit = nullptr;
    QToolButton* ValideClavierBtn = nullptr;
    QLabel* PanelDuree = nullptr;
    QLabel* LabelPb = nullptr;
    QWidget* Oscillo = nullptr;
    QLabel* StatusSouris = nullptr;
    QLabel* StatusClavier = nullptr;
    // The continuous file: its name, size and the samples written.
    QLabel* StatusContinu = nullptr;
    class TUpDown* XUpDown = nullptr;
    class TUpDown* YUpDown = nullptr;
    class QToolButton* AjusterBtn = nullptr;
    class QLabel* LabelGuide = nullptr;
    class TPageDlg* PageDlg_ = nullptr;         // child of the window
    class TChoixAppDlg* ChoixAppDlg_ = nullptr; // child of the window
    class TBalayageDlg* BalayageDlg_ = nullptr; // child of the window
    class TCfgAppDlg* CfgAppDlg_ = nullptr;     // child of the window
    // The transfer to the analysis program.
    std::unique_ptr<class TFormDDE> FormDDE;
    // Publishing to the class broker, when the user's settings "Classe" turn it on.
    std::unique_ptr<class TPublicationClasse> publicationClasse_;
    // The class view opened from the menu, on the settings' broker.
    std::unique_ptr<class TModeleClasse> modeleClasse_;
    std::unique_ptr<class TFenetreClasse> fenetreClasse_;
    // (Re)starts or stops publishing after the settings "Classe".
    void AppliqueClasse();
    void ClasseItemClick();
    void VueClasseItemClick();
    // Registers the tm2 file type when the program closes (set by the program, not by tests).
    std::function<void()> EnregistreTypeFichierALaFermeture;

Q_SIGNALS:
    void argumentTransmisChange(const QString& argument);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* objet, QEvent* e) override;

private:
    void CreeControles();
    void CreeAnalyse();
    void CreeBarres();
    void CreePanelTemps();
    void CreeGrille();
    void CreePanelVoies();
    QWidget* CreeOscillo(QWidget* parent);
    void ConnecteCommandes();
    void ConnecteMoteur();
    void ConnecteFichiers();
    void ConnecteDialogues();
    void LitReglagesBalayage();
    void EcritReglagesBalayage();
    bool MontreBalayage();
    // The burette settings dialog over `parent`; true when confirmed.
    bool ReglagesBurette(QWidget* parent);
    void LitReglages();
    bool FormClose();
    void EcritReglages();
    void ShowHint(const QString& hint);
    // "Acquisition terminée" once a run ended by itself, until the state changes again.
    QString finAnnoncee_;

    // What the engine reports
    // Button enabling and the visibility of the mode's panels, from the engine's state.
    void MajCommandes();
    void AfficheModeAcq();
    void MiseEnPlace();
    void AfficheValeur(int v);
    // Readings may come faster than anybody reads them: values, stabilities and cursor crosses are
    // shown at once, then at most every cadenceAffichageMs (five times a second, more than
    // anybody reads; each paint of the panels, grid and plot costs the same at 2 or 4 samples)
    // while they keep changing, all in one paint.
    void PrevoitAffichage();
    // Shows what waits; false when nothing did.
    bool AfficheEnAttente();
    void AfficheStabilite(int v, bool stable);
    void MontreStabilite(int v, bool stable);
    void AfficheEchantillon(int i);
    void AfficheDepuis(int i);
    void AfficheBaseDeTemps();
    void PrepareGrille();
    void DefileGrille(int ligne);
    // A duration typed and not yet validated counts before any command.
    void ValideSaisies();

    TReglagesBalayage reglagesBalayage_;
    static constexpr int cadenceAffichageMs = 200;
    class QTimer* cadenceAffichage_ = nullptr;
    // A continuous run moves its whole store at each sample past 2048: the grid and the plot
    // follow every 5 s and when the run ends rather than at every sample (each new sample is
    // drawn as it comes).
    class QTimer* defilementContinu_ = nullptr;
    std::array<bool, Tgraphe::MaxVoies> valeursEnAttente_{};
    // Each channel's last value's time (the program's clock, 0: none yet), and the channels
    // shown as silent.
    std::array<double, Tgraphe::MaxVoies> heureValeur_{};
    std::array<bool, Tgraphe::MaxVoies> muettesMontrees_{};
    void MontreVoiesMuettes();
    // The stability to show (0 or 1), -1 when nothing waits.
    std::array<signed char, Tgraphe::MaxVoies> stabilitesEnAttente_ = [] {
        std::array<signed char, Tgraphe::MaxVoies> a{};
        a.fill(-1);
        return a;
    }();
    bool curseursEnAttente_ = false;
    // Samples recorded since the last display (the store's last ones), and a continuous file's
    // status to show: at 20 samples a second the window repaints at the display's pace, not at
    // each sample.
    int nouveauxEchantillons_ = 0;
    // The rows of the samples a continuous run's store let go leave the grid every few
    // seconds, when the plot follows.
    void RattrapeGrille();
    bool continuEnAttente_ = false;
    std::optional<QString> dureeEnAttente_;
    // A run whose samples come by themselves, possibly many a second.
    [[nodiscard]] bool CadenceRapide() const;
    QElapsedTimer continuMontre_;
    void MontreNouveauxEchantillons();
    bool fermee_ = false;
    // The user's own share of the width, read from the settings, is kept by every set-up.
    bool separateurRestaure_ = false;
    // The channel the "Analyse" menu works on, and the positions it waits for on the plot.
    int voieAnalyse_ = 0;
    enum SaisieSouris { ssAucune, ssDroite1, ssDroite2, ssTangente } saisie_ = ssAucune;
    double xSaisi_ = 0;
};
