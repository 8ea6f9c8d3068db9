#pragma once
// The support page of the tool bar: the standard (automatic and manual),
// cone, tree (trunk and branch) and contact-area tools, each with its
// settings frame. The page keeps the current SupportMode, shows that mode's
// frame, loads the mode's parameters from SupportSetting into its sliders,
// line edits and lists and writes every change back, starts generation and
// clearing, and opens the tools' tool-tip pop-ups. It holds no support data.
//
// Everything the page asks of the scene, support editing and the printer
// goes through its SupportPageHost. From the start of a generation until
// the host reports its end the page is disabled and calls the host for
// nothing else. GUI thread only.
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

#include "Common/ShownNumbers.h"
#include "Controller/Support/SupportMode.h"
#include "View/ToolBar/SupportPageTips.h"

class QAbstractButton;
class QLineEdit;
class QSlider;
class SupportPageHost;
class Translation;

namespace Ui {
class ToolSupport;
}

class ToolSupport : public QWidget {
    Q_OBJECT

  public:
    /// The page of the main window parent, over that window's scene and
    /// printer control, with this build's tool-tip pop-ups.
    explicit ToolSupport(QWidget* parent);
    /// The same over another host and pop-up factory (tests).
    ToolSupport(QWidget* parent, std::unique_ptr<SupportPageHost> host,
                const SupportTipFactory& tooltips);
    ~ToolSupport() override;

    /// Switches to mode: shows its frame, loads its parameters and emits
    /// signalSuppotModeChanegd. Nothing when mode is the current one, and
    /// nothing while a generation runs.
    void SetSupportMode(SupportMode mode);
    SupportMode GetSupportMode() const { return mode; }
    /// Re-reads the selected models for the TREE and CONTACTAREA controls.
    void RefreshForSelection();
    /// Whether a generation started from the page is running.
    bool IsGenerating() const { return generating_; }

    /// Set by the tool bar: the next show keeps the current mode instead of
    /// opening in AUTO; that show clears it.
    bool keepModeOnShow = false;

    /// Loads the sliders of mode from SupportSetting (each change stores).
    void LoadParameters(SupportMode mode);
    /// Writes the group of mode from the controls to SupportSetting.
    void StoreParameters(SupportMode mode);
    /// The stored base type of a base combo's text: 1 honeycomb, 2 brim,
    /// otherwise 0.
    int BaseTypeFromText(const QString& text) const;
    /// The translated base-type list of the current printer and tank.
    QStringList GetBaseTypeList() const;

  signals:
    void signalSuppotModeChanegd(SupportMode mode);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    /// A press on the page stays on the page.
    void mousePressEvent(QMouseEvent* event) override;

  private slots:
    void UpdateLanguage();
    void _btnStnd_Clicked();
    void _btnTree_Clicked();
    void _btnCone_Clicked();
    void _btnEdit_Clicked();
    void _btnContactArea_Clicked();
    void _btnTrunk_Clicked();
    void _btnBranch_Clicked();
    void _btnBackToAuto_Clicked();
    void _btnAutoGenerate_Clicked();
    void _btnEditGenerate_Clicked();
    void _contact_ValueChanged(int value);
    void _contact_TextChanged();
    void edit_contact_ValueChanged(int value);
    void edit_contact_TextChanged();
    void treeHeight_ValueChanged(int value);
    void treeHeight_TextChanged();
    void treeTopDiameter_ValueChanged(int value);
    void treeTopDiameter_TextChanged();
    void treeBaseDiameter_ValueChanged(int value);
    void treeBaseDiameter_TextChanged();
    void coneTopDiameter_ValueChanged(int value);
    void coneTopDiameter_TextChanged();
    void coneBaseDiameter_ValueChanged(int value);
    void coneBaseDiameter_TextChanged();
    void Contact_ValueChanged(int value);
    void _btnCylClear_Clicked();
    void _btnTreeClear_Clicked();
    void _btnConeClear_Clicked();
    void TooltipTree_Clicked();
    void TooltipTree_Hiddened();
    void TooltipCone_Clicked();
    void TooltipCone_Hiddened();
    void TooltipStandard_Clicked();
    void TooltipStandard_Hiddened();
    void TooltipContactArea_Clicked();
    void TooltipContactArea_Hiddened();

  private:
    void InitWidgets();
    void ConnectSignals();
    void InitDensityCombo();
    void InitBaseTypeCombos(const QStringList& items);
    void RefillDensityCombo(const QString& low, const QString& medium, const QString& high);
    void RefillBaseTypeCombos(const QStringList& items);
    void UpdateFonts();
    void FitPageHeight();
    void ShowTrunkHeightRow(bool shown);
    /// Starts one generation through the host; the page stays disabled
    /// until its end.
    bool RunGeneration(SupportMode mode);
    /// The end of the generation of mode: a manual one that made supports
    /// returns to the automatic mode.
    void OnGenerationFinished(SupportMode mode, bool made);
    /// Clears one kind of supports of the selected models.
    void ClearKind(SupportMode kind);
    /// A contact pair's text slot.
    void TakeContactText(QLineEdit* edit, QSlider* slider);
    /// One of the five other pairs' text slot; diameter: tenths, else mm.
    void TakeBoundedText(QLineEdit* edit, QSlider* slider, int high, bool diameter);
    void ShowTooltip(QAbstractButton* button, QWidget* popup);

    std::unique_ptr<Ui::ToolSupport> ui;
    SupportMode mode = NOTSUPPORT;
    Translation* translation = nullptr;
    FieldValidator validator;
    QString savedText;
    SupportTooltip* tooltipTree = nullptr;
    SupportTooltip* tooltipCone = nullptr;
    SupportTooltip* tooltipStandard = nullptr;
    SupportTooltip* tooltipContactArea = nullptr;

    std::unique_ptr<SupportPageHost> host_;
    bool generating_ = false;
};
