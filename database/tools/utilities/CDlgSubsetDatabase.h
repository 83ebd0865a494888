#pragma once
// "Create Sub-database": writes the chosen lines and columns of the active
// database, with the chosen treatment of null points (by a mask column),
// to a new database file that the launcher then opens.
#include <vector>

#include "database/tools/utilities/CDlgSubDatabaseBase.h"

class QPushButton;

class CDlgSubsetDatabase : public CDlgSubDatabaseBase {
    Q_OBJECT
public:
    explicit CDlgSubsetDatabase(ZrDataBase* db, QWidget* parent = nullptr);

    QComboBox* LineCombo() const { return m_lineCombo; }
    QComboBox* ChannelCombo() const { return m_channelCombo; }
    QComboBox* NullCombo() const { return m_nullCombo; }
    QPushButton* LineSelectButton() const { return m_lineSelect; }
    QPushButton* ChannelSelectButton() const { return m_channelSelect; }
    // The picked lists ("Line List", "List Selection").
    std::vector<int>& LineList() { return m_lineList; }
    std::vector<int>& ChannelList() { return m_channelList; }

    // The lines and columns the combos stand for now.
    std::vector<int> ChosenLines() const;
    std::vector<int> ChosenChannels() const;

public slots:
    // Checks the inputs and the target, writes the file on the worker and
    // closes with OK once it is in place. False: the dialog stays (a message
    // was shown, the user declined the replacing, or the writing was
    // cancelled or failed).
    bool OnOK();
    void OnSelectLines();
    void OnSelectChannels();
    void UpdateSelectButtons();

protected:
    void accept() override { OnOK(); }

private:
    QComboBox* m_lineCombo = nullptr;
    QComboBox* m_channelCombo = nullptr;
    QComboBox* m_nullCombo = nullptr;
    QPushButton* m_lineSelect = nullptr;
    QPushButton* m_channelSelect = nullptr;
    std::vector<int> m_lineList;
    std::vector<int> m_channelList;
};
