// The program's application object: it brings the program up in a fixed order,
// owns what every subsystem reaches (settings store, main window, interface
// language, product initialisation file, version, user agent, command fields)
// and tears it down again. Other code reaches it through wxGetApp().
#pragma once

#include "app/CommandLine.h"
#include "app/InstanceLock.h"
#include "app/UiLanguage.h"
#include "mainframe/MainFrameHost.h"
#include "util/Files.h"
#include "util/VersionNumber.h"

#include <memory>
#include <wx/app.h>
#include <wx/cmdline.h>

class FileDialogFolders;
class InitFile;
class MeetingHost;
class MeetingDialogHost;
class OptionsHost;
class ToolTipHider;
class InstanceServer;
class NMainFrm;
class NSplashDlg;
class wxConfigBase;
class wxIcon;
class wxTaskBarIcon;

// The deployment configuration "init.xml": the user's own in the vendor's
// configuration folder ("$XDG_CONFIG_HOME/Olvessa/"), else the one shipped in
// the program's data folder; empty when there is neither.
wxString DeploymentFilePath(const wxString& vendorName);

// The application is also what the main window asks for names, version,
// command-line options and the interface language.
class NApp : public wxApp, public MainFrameHost {
public:
    NApp();
    ~NApp() override;

    bool OnInit() override;
    int OnExit() override;
    // F1 in a dialog presses its Help button.
    int FilterEvent(wxEvent& event) override;
    void OnInitCmdLine(wxCmdLineParser& parser) override;
    bool OnCmdLineParsed(wxCmdLineParser& parser) override;

    // The start-up; false when the program must not run (a second copy, a
    // "quit" command, no version record).
    bool Start();

    wxString GetDisplayName() const override { return displayName; }
    wxString GetResponseFile() const override { return commandFields.responseFile; }
    wxString GetLoginName() const override { return commandFields.loginName; }
    wxString GetUserIDOption() const override { return commandFields.userIdOption; }

    // MainFrameHost.
    VersionNumber GetVersion() const override { return version; }
    const DeploymentSwitches* GetDeployment() const override;
    wxString GetLanguageName() const override;
    wxString GetUserLanguageFile() const override;
    wxArrayString ListInstalledLanguages() const override;
    wxString GetLocaleName() const override { return language.GetLocaleName(); }
    const InitFile* GetInitFile() const override { return initFile; }
    bool SelectLanguage(const wxString& name, const wxString& userFile) override
    {
        return language.Select(GetLocaleFolder(), "dravo", name, userFile);
    }
    wxString GetLanguageSourceFile() const override { return language.GetSourceFile(); }
    wxArrayString ListAllLanguages() const override;
    wxString ReadPoLanguage(const wxString& path) const override { return ::ReadPoLanguage(path); }
    bool CheckPoEditor() const override { return ::CheckPoEditor(); }
    void MainFrameDestroyed(NMainFrm* frame) override;

    // The program's arguments as one text, with the "dravo://" form resolved.
    wxString GetCommandLineText() const;
    // Parses GetCommandLineText with the program's table; the answer of the
    // handler that ran (usage text shown: false).
    bool ParseCommandLine();
    // The "Created with" footer of the generated meeting and room pages.
    wxString GetCreatedWithFooter() const;
    // True when an attendee's user agent names this program.
    static bool IsDravoAgent(const wxString& agent);

    // Reads the proxy settings and hands them to the transfer layer.
    void LoadProxySettings();
    // The proxy dialog; the new settings are stored and applied after OK.
    void ShowNetworkSettings();

    // GUI thread: the result of a command line forwarded by a second start,
    // parsed by its worker thread.
    void ApplyForwardedCommandLine(std::shared_ptr<wxCmdLineParser> parser, int result,
                                   bool fromLink);

    // Set when this copy handed its command line to the running one: its
    // start ends there, and that is a success for whoever started it (a
    // link opener reports a failed start to the browser).
    static inline bool commandHandedOver = false;
    // Set when a quit command found no copy to quit (kNoCopyToQuit).
    static inline bool noCopyToQuit = false;

    // The main window; owned by the toolkit, none until the start-up builds it.
    NMainFrm* mainFrame = nullptr;
    // The interface language.
    UiLanguage language;
    // The settings store, also the toolkit's global configuration.
    wxConfigBase* config = nullptr;
    wxIcon* icon = nullptr;
    // Never set by this program; users test it for none.
    wxTaskBarIcon* trayIcon = nullptr;
    // The product initialisation file; none until the start-up builds it.
    InitFile* initFile = nullptr;
    // The version that ran last under these settings ("Version").
    VersionNumber storedVersion;
    InstanceServer* instanceServer = nullptr;
    wxString installText;
    bool firstStartAfterInstall = false;
    wxString userAgent;
    // The program's own version.
    VersionNumber version;
    wxString displayName;
    // -1 none; 0 when a non-empty login name came on the command line.
    int& loginModeOverride = commandFields.loginModeOverride;

private:
    // GetCommandLineText, telling whether it came as a "dravo://" link.
    wxString CommandLineText(bool* fromLink) const;
    bool HandleParseResult(wxCmdLineParser& parser, int result);
    // Single instance: true when this copy is the one that runs (it then
    // holds the lock); false when it handed its command line over, or could
    // not, and must end.
    bool ClaimSingleInstance();
    // GUI thread: the desktop session ends (the signal that said so); the
    // program quits as on a forwarded "Quit".
    void QuitForSessionEnd(int signal);
    void ShowAlreadyRunning() const;
    void SelectLanguage();
    void ShowSplash();
    void StartLog();
    void LoadInitFile(bool meetingFileStart, bool* loaded);
    void BuildMainWindow();
    void DestroySplash();

    CommandLineFields commandFields;
    // What meetings read of the application; installed with the main window.
    std::unique_ptr<MeetingHost> meetingHost_;
    // What the meeting properties dialog reads of the application.
    std::unique_ptr<MeetingDialogHost> meetingDialogHost_;
    // What the options dialog reads of the application; installed before the
    // main window builds it.
    std::unique_ptr<OptionsHost> optionsHost_;
    InstanceLock instanceLock_;
    // True while a parse that came as a "dravo://" link is applied.
    bool parsingLink_ = false;
    wxString executableName_;
    // Where file dialogs start.
    std::unique_ptr<FileDialogFolders> fileDialogFolders_;
    // Clears the tool tips that a dialog opening under the pointer would leave standing.
    std::unique_ptr<ToolTipHider> toolTipHider_;
    // Set once this copy runs the program (not one that handed its command over).
    bool mainWindowBuilt_ = false;
    // The program's arguments, file names made absolute.
    wxArrayString arguments_;
    NSplashDlg* splash_ = nullptr;
    // What the main window reads of the product initialisation file.
    DeploymentSwitches deployment_;
    bool hasDeployment_ = false;
};

wxDECLARE_APP(NApp);
