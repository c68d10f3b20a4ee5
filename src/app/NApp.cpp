#include "app/NApp.h"

#include "app/AppMeetingDialogHost.h"
#include "app/AppMeetingHost.h"
#include "app/AppOptionsHost.h"
#include "app/InstanceServer.h"
#include "app/InstanceThread.h"
#include "app/ToolkitSitePrompts.h"
#include "mainframe/MainFrm.h"
#include "meeting/EventPostQueue.h"
#include "meeting/PresentationFolder.h"
#include "net/InitFile.h"
#include "net/ProxySettings.h"
#include "net/SiteConnection.h"
#include "net/UrlTransfer.h"
#include "net/WebLinks.h"
#include "options/AboutDlg.h"
#include "options/HtmWindow.h"
#include "options/NetworkSettings.h"
#include "options/SplashDlg.h"
#include "platform/SessionEnd.h"
#include "platform/SettingsStore.h"
#include "platform/TextFieldHeight.h"
#include "platform/ToolTipHider.h"
#include "platform/VersionInfo.h"
#include "util/Files.h"
#include "util/DesktopWindows.h"
#include "util/DialogKeys.h"
#include "util/FileDialogs.h"
#include "util/Log.h"
#include "util/ReportBox.h"
#include "util/TextUtil.h"
#include "util/WindowThreadBusy.h"

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <wx/evtloop.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/icon.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/msgout.h>
#include <wx/stattext.h>
#include <wx/taskbar.h>
#include <wx/time.h>
#include <wx/utils.h>


wxIMPLEMENT_APP_NO_MAIN(NApp);

namespace {

// The name the program is found under when it was started without argv[0].
const char kDefaultExecutable[] = "quorvex";

// How long a second start tries to hand its command line over to a copy that
// holds the single-instance lock but does not answer yet (still starting, or
// ending), and how often.
constexpr long kHandOverMillis = 10000;
constexpr unsigned long kHandOverRetryMillis = 100;

// Window id of the start-up splash.
constexpr int kSplashId = 13680;

// How long the program's end waits for meeting events the site has not taken yet.
constexpr int kEventPostsAtExitMs = 10000;

// What the site layer asks the user, shown with the toolkit's dialogs.
ToolkitSitePrompts g_sitePrompts;

// The arguments after the program name.
wxArrayString ProgramArguments(const wxArrayString& all)
{
    wxArrayString args;
    for (size_t i = 1; i < all.size(); ++i)
        args.push_back(all[i]);
    return args;
}

template <typename Handler>
void AddImageHandler(wxBitmapType type)
{
    if (!wxImage::FindHandler(type))
        wxImage::AddHandler(new Handler);
}

bool IsQuitCommand(const wxString& command)
{
    return command == "quit" || command == "Quit";
}

}  // namespace

NApp::NApp()
{
    // Nothing is logged until the start-up names the log file.
    SetLogFile(wxString());
    LogToolkitAssertions();
}

NApp::~NApp() = default;

bool NApp::OnInit()
{
    const bool started = Start();
    // The toolkit only tears down after a successful OnInit; a refused start
    // releases what it built here.
    if (!started)
        OnExit();
    return started;
}

bool NApp::Start()
{
    // Each failure in a box of its own as it happens, not batched at the next idle time.
    delete wxLog::SetActiveTarget(new ReportLog);
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    // Files the caller names are found where he is, before the program moves
    // to its own folder; a running copy gets them the same way.
    arguments_ = AbsoluteFileArguments(ProgramArguments(argv.GetArguments()), wxGetCwd());

    // The record is the running file's own, whatever name or link started it.
    executableName_ = RunningProgramPath();
    if (executableName_.empty())
        executableName_ = argc > 0 ? wxString(argv[0]) : wxString(kDefaultExecutable);
    VersionInfo info;
    if (!ReadVersionInfo(executableName_, info)) {
        ReportErrorText(_("Missing resource data."));
        return false;
    }
    SetVendorName(info.CompanyName);
    SetAppName(info.InternalName);
    displayName = info.ProductName;
    // The title of every message box.
    SetAppDisplayName(displayName);
    version = VersionNumber();
    if (!info.FileVersion.empty())
        version = VersionNumber::FromResourceText(info.FileVersion);

    SetMainFrameHost(this);

    config = SettingsStore::Open(GetAppName(), GetVendorName()).release();
    wxConfigBase::Set(config);
    installText = config->Read("/Install", wxString());

    userAgent = wxString::Format("%s %s/%s (%s)", "Olvessa", "Dravo", version.GetText(),
                                 wxGetOsDescription());
    UrlTransfer::GlobalInit(userAgent);
    SetSitePrompts(&g_sitePrompts);

    config->SetRecordDefaults(true);
    storedVersion = VersionNumber();
    wxString stored;
    if (config->Read("/Version", &stored) && !stored.empty())
        storedVersion = VersionNumber(stored);

    // The toolkit's message output is made here, before any worker thread can
    // ask for it while parsing a forwarded command line.
    wxMessageOutput::Get();

    if (!ClaimSingleInstance())
        return false;
    // The session's end is carried out as a quit handed over by a second start.
    WatchSessionEnd([this](int signal) { CallAfter([this, signal] { QuitForSessionEnd(signal); }); });

    instanceServer = new InstanceServer(this);
    if (!instanceServer->Register())
        ReportErrorText(_("Couldn't register the program's command service."));

    AddImageHandler<wxJPEGHandler>(wxBITMAP_TYPE_JPEG);
    AddImageHandler<wxGIFHandler>(wxBITMAP_TYPE_GIF);
    AddImageHandler<wxBMPHandler>(wxBITMAP_TYPE_BMP);

    ParseCommandLine();
    if (IsQuitCommand(commandFields.command)) {
        // No catalog is loaded yet: the terminal's user hears it in English.
        wxMessageOutputStderr().Printf("%s\n", "quorvex: no copy of the program is running, so there is "
                                                  "nothing to quit.");
        noCopyToQuit = true;
        return false;
    }

    if (!storedVersion.IsSet() && config->HasEntry("/Language"))
        config->DeleteEntry("/Language");
    config->Write("/Version", version.GetText());

    SelectLanguage();

    const wxString iconFile = ShippedFile("img/APP_ICON.png");
    if (wxFileName::FileExists(iconFile)) {
        icon = new wxIcon(iconFile, wxBITMAP_TYPE_PNG);
        if (!icon->IsOk())
            wxDELETE(icon);
    }

    const bool meetingFileStart = commandFields.command == "open" &&
        wxFileName(commandFields.commandArgument).GetExt().Lower() == "xml";

    ShowSplash();
    StartLog();
    SetVerboseLog(true);
    LogVerbose("Verbose output is on");
    LoadProxySettings();

    firstStartAfterInstall = installText == "1";
    config->Write("/Install", wxString());

    bool initLoaded = false;
    LoadInitFile(meetingFileStart, &initLoaded);

    Log("%s version %s", displayName, version.GetText());
    Log("%s", wxGetOsDescription());
    SiteScriptVersion = version.GetText();

    if (splash_)
        splash_->Hide();
    // The user may close the window while start-up still yields to the
    // toolkit (its first showing, the rooms loading): start-up then stops
    // there, and the program ends as after any close.
    auto closedDuringStart = [this] {
        if (mainFrame)
            return false;
        DestroySplash();
        CallAfter([this] { ExitMainLoop(); });
        return true;
    };
    BuildMainWindow();
    if (closedDuringStart())
        return true;
    mainFrame->Initialize(true);
    if (closedDuringStart())
        return true;
    SetMainWindowInfo(mainFrame, language.GetLocaleName());
    mainFrame->SetCommand(commandFields.command, commandFields.commandArgument, commandFields.responseFile,
                          commandFields.fromLink);
    if (closedDuringStart())
        return true;
    if (!mainFrame->GetRoom(-1) && !meetingFileStart)
        mainFrame->RunStartupTasks(firstStartAfterInstall, initLoaded);
    DestroySplash();
    return true;
}

int NApp::FilterEvent(wxEvent& event)
{
    if (event.GetEventType() == wxEVT_CHAR_HOOK && HandleDialogKey(static_cast<wxKeyEvent&>(event)))
        return Event_Processed;
    // Each dialog as it comes up: its text fields as high as their text.
    if (event.GetEventType() == wxEVT_INIT_DIALOG)
        FitTextFields(static_cast<wxWindow*>(event.GetEventObject()));
    return Event_Skip;
}

int NApp::OnExit()
{
    SetMainFrameHost(nullptr);
    SetMeetingHost(nullptr);
    meetingHost_.reset();
    SetMeetingDialogHost(nullptr);
    meetingDialogHost_.reset();
    SetOptionsHost(nullptr);
    optionsHost_.reset();
    wxDELETE(instanceServer);
    if (mainWindowBuilt_)
        RemoveTemporarySlideCopies();
    fileDialogFolders_.reset();
    toolTipHider_.reset();
    wxDELETE(initFile);
    wxDELETE(icon);
    if (config) {
        // The toolkit would delete its global configuration a second time.
        wxConfigBase::Set(nullptr);
        wxDELETE(config);
    }
    if (trayIcon) {
        trayIcon->RemoveIcon();
        wxDELETE(trayIcon);
    }
    // The meeting events still waiting for the site (a sharing's end among
    // them) are given a little time; then the program ends without them.
    EventPostQueue::Get().Finish(kEventPostsAtExitMs);
    UrlTransfer::GlobalCleanup();
    SetSitePrompts(nullptr);
    AppendLog("Exit OK");
    wxApp::OnExit();
    // The next start may take over from here on.
    instanceLock_.Release();
    return 0;
}

bool NApp::ClaimSingleInstance()
{
    wxString error;
    const InstanceLock::Outcome outcome = instanceLock_.TryAcquire(&error);
    if (outcome == InstanceLock::Outcome::Unavailable)
        ReportError(_("Couldn't tell whether the program already runs: %s"), error);
    if (outcome != InstanceLock::Outcome::HeldElsewhere)
        return true;

    // The copy that holds the lock may not serve commands yet, or may be
    // ending: either it answers, or this copy takes its place.
    const wxLongLong deadline = wxGetLocalTimeMillis() + kHandOverMillis;
    while (!RunningCopyAnswers()) {
        if (instanceLock_.TryAcquire() == InstanceLock::Outcome::Acquired)
            return true;
        if (wxGetLocalTimeMillis() > deadline)
            break;
        wxMilliSleep(kHandOverRetryMillis);
    }
    const bool withArguments = argc > 1;
    if (!withArguments)
        ShowAlreadyRunning();
    // The running copy resolves the link form itself, so that it knows the
    // text came from a link; the text is otherwise what GetCommandLineText gives.
    const wxString text = JoinArguments(arguments_);
    for (;;) {
        if (ForwardCommandLine(text)) {
            commandHandedOver = true;
            return false;
        }
        if (instanceLock_.TryAcquire() == InstanceLock::Outcome::Acquired)
            return true;
        if (wxGetLocalTimeMillis() > deadline)
            break;
        wxMilliSleep(kHandOverRetryMillis);
    }
    // Nothing took the command: the user must hear of it.
    if (withArguments)
        ShowAlreadyRunning();
    return false;
}

void NApp::ShowAlreadyRunning() const
{
    // No catalog is loaded yet: these show in English.
    if (storedVersion.IsSet() && storedVersion == version)
        wxLogMessage("%s", _("An instance of the program is already running."));
    else
        wxLogMessage("%s", _("An older version of the program is currently running.\n"
                             "Please select 'Exit' from the program's 'File' menu to close\n"
                             "it first and then restart the program."));
    wxLog::FlushActive();
}

void NApp::SelectLanguage()
{
    wxString languageName, languageFile;
    config->Read("/Language", &languageName);
    config->Read("/UserLanguageFile", &languageFile);
    language.Select(GetLocaleFolder(), "dravo", languageName, languageFile);
}

namespace {

// Shows the windows of the start before its slow steps: they paint, and
// nothing queued (a command forwarded meanwhile) runs inside the start. The
// main loop does not run yet: a loop of the moment paints them.
void PaintFirstWindows()
{
    wxEventLoopGuarantor ensureLoop;
    LetWindowsPaint();
}

}  // namespace

void NApp::ShowSplash()
{
    splash_ = new NSplashDlg(nullptr, kSplashId, wxString(), wxDefaultPosition, wxSize(350, 300),
                             wxSTAY_ON_TOP);
    LoadAboutPage(splash_->GetHtmlWindow());
    splash_->GetVersionText()->SetLabel(version.GetText());
    splash_->GetStatusText()->SetLabel(_("Starting..."));
    splash_->Show();
    PaintFirstWindows();
}

void NApp::DestroySplash()
{
    if (splash_) {
        splash_->Destroy();
        splash_ = nullptr;
    }
}

void NApp::StartLog()
{
    const wxString folder = GetTempFolder();
    const wxString path = folder + "dravo.log";
    SetLogFile(path);
    if (!wxFileName::FileExists(path))
        return;
    const wxString previous = folder + "dravo_prev.log";
    if (!wxRenameFile(path, previous, true) && wxCopyFile(path, previous, true))
        wxRemoveFile(path);
}

void NApp::LoadProxySettings()
{
    ::LoadProxySettings();
}

void NApp::ShowNetworkSettings()
{
    RunNetworkSettingsDialog();
}

void NApp::LoadInitFile(bool meetingFileStart, bool* loaded)
{
    *loaded = false;
    if (meetingFileStart)
        return;
    const wxString path = DeploymentFilePath(GetVendorName());
    initFile = new InitFile(path);
    *loaded = !path.empty();
    if (*loaded && initFile->Load()) {
        initFile->ResolveManualPages(GetManualFolder());
        LogVerbose("Loaded '%s'", path);
        deployment_.canRecord = initFile->canRecord;
        deployment_.canAudio = initFile->canAudio;
        deployment_.canRegister = initFile->canRegister;
        deployment_.singleRoom = initFile->singleRoom;
        deployment_.roomName = initFile->roomName;
        deployment_.vendor = initFile->vendor;
        hasDeployment_ = true;
    }
}

wxString DeploymentFilePath(const wxString& vendorName)
{
    const wxString own = SettingsStore::UserFolder(vendorName) + "/init.xml";
    if (wxFileName::FileExists(own))
        return own;
    const wxString shipped = ShippedFile("init.xml");
    return wxFileName::FileExists(shipped) ? shipped : wxString();
}

void NApp::BuildMainWindow()
{
    mainWindowBuilt_ = true;
    fileDialogFolders_ = std::make_unique<FileDialogFolders>();
    toolTipHider_ = std::make_unique<ToolTipHider>();
    optionsHost_ = std::make_unique<AppOptionsHost>(*this);
    SetOptionsHost(optionsHost_.get());
    mainFrame = new NMainFrm(nullptr, wxID_ANY, displayName, wxDefaultPosition, wxSize(400, 500),
                             wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU | wxMINIMIZE_BOX |
                                 wxMAXIMIZE_BOX | wxRESIZE_BORDER);
    if (icon)
        mainFrame->SetIcon(*icon);
    SetTopWindow(mainFrame);
    meetingHost_ = std::make_unique<AppMeetingHost>(*this);
    SetMeetingHost(meetingHost_.get());
    meetingDialogHost_ = std::make_unique<AppMeetingDialogHost>(*this);
    SetMeetingDialogHost(meetingDialogHost_.get());
    if (!commandFields.hidden)
        mainFrame->Show();
    PaintFirstWindows();
}

const DeploymentSwitches* NApp::GetDeployment() const
{
    return hasDeployment_ ? &deployment_ : nullptr;
}

wxString NApp::GetLanguageName() const
{
    return language.GetLanguageName();
}

wxString NApp::GetUserLanguageFile() const
{
    return language.GetUserLanguageFile();
}

wxArrayString NApp::ListAllLanguages() const
{
    wxArrayString languages;
    ::ListAllLanguages(languages);
    return languages;
}

wxArrayString NApp::ListInstalledLanguages() const
{
    wxArrayString languages;
    ::ListInstalledLanguages(GetLocaleFolder(), "dravo", languages);
    return languages;
}

void NApp::QuitForSessionEnd(int signal)
{
    Log("The session ends (%s): quitting", signal == SIGHUP ? "SIGHUP" : "SIGTERM");
    // Nobody is left to answer a question: a running meeting is ended unasked.
    if (!mainFrame) {
        // The start-up hands it to the window once there is one.
        commandFields.command = "Quit";
        commandFields.commandArgument.clear();
        commandFields.responseFile.clear();
        commandFields.fromLink = false;
        return;
    }
    mainFrame->SetCommand("Quit", wxString(), wxString(), false);
    WakeUpIdle();
}

void NApp::MainFrameDestroyed(NMainFrm* frame)
{
    if (mainFrame != frame)
        return;
    mainFrame = nullptr;
    // The program is ending: a command forwarded now would be lost, so the
    // service refuses it and the next start waits for the lock instead.
    if (instanceServer)
        instanceServer->StopAccepting();
}

// Command line ---------------------------------------------------------------

wxString NApp::GetCommandLineText() const
{
    return CommandLineText(nullptr);
}

wxString NApp::CommandLineText(bool* fromLink) const
{
    return ResolveUrlForm(JoinArguments(arguments_), fromLink);
}

void NApp::OnInitCmdLine(wxCmdLineParser& parser)
{
    wxApp::OnInitCmdLine(parser);
    AddCommandLineEntries(parser);
}

bool NApp::ParseCommandLine()
{
    bool fromLink = false;
    const wxString text = CommandLineText(&fromLink);
    wxCmdLineParser parser;
    OnInitCmdLine(parser);
    const int result = ParseCommandText(parser, text);
    parsingLink_ = fromLink;
    const bool answer = HandleParseResult(parser, result);
    parsingLink_ = false;
    return answer;
}

bool NApp::HandleParseResult(wxCmdLineParser& parser, int result)
{
    if (result == -1)
        return OnCmdLineHelp(parser);
    if (result != 0)
        return OnCmdLineError(parser);
    return OnCmdLineParsed(parser);
}

bool NApp::OnCmdLineParsed(wxCmdLineParser& parser)
{
    wxApp::OnCmdLineParsed(parser);
    const CommandLineEffect effect = ApplyCommandLine(parser, parsingLink_, commandFields);
    LogVerbose("Command line: command '%s', argument '%s', login '%s', user id '%s', response '%s'",
               commandFields.command, commandFields.commandArgument, commandFields.loginName,
               commandFields.userIdOption, commandFields.responseFile);
    if (!mainFrame)
        return !IsQuitCommand(commandFields.command);
    if (effect.hide)
        mainFrame->ShowMainWindow(false);
    if (effect.show)
        mainFrame->ShowMainWindow(true);
    // Showing or hiding alone is done at once: the caller hears of it now.
    if (commandFields.command.empty())
        NMainFrm::WriteCommandResult(commandFields.responseFile, true, wxString());
    mainFrame->SetCommand(commandFields.command, commandFields.commandArgument, commandFields.responseFile,
                          commandFields.fromLink);
    return true;
}

void NApp::ApplyForwardedCommandLine(std::shared_ptr<wxCmdLineParser> parser, int result,
                                     bool fromLink)
{
    parsingLink_ = fromLink;
    HandleParseResult(*parser, result);
    parsingLink_ = false;
}

wxString NApp::GetCreatedWithFooter() const
{
    return FormatCreatedWithFooter(displayName, version.GetText(), initFile);
}

bool NApp::IsDravoAgent(const wxString& agent)
{
    return ::IsDravoAgent(agent);
}
