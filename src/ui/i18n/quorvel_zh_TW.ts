<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW">
<context>
    <name>AboutSection</name>
    <message>
        <source>About</source>
        <translation>關於</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>描述</translation>
    </message>
    <message>
        <source>A Qt Quick-based IPTV player application that supports M3U/M3U8 playlist management with EPG integration. Features multi-language support, multiple player engines, advanced subtitle styling, and theme customization.</source>
        <translation>基於 Qt Quick 的 IPTV 播放器應用程式，支援 M3U/M3U8 播放清單管理和 EPG 整合。具有多語言支援、多播放引擎、進階字幕樣式和主題自訂功能。</translation>
    </message>
</context>
<context>
    <name>AddEditMappingDialog</name>
    <message>
        <source>Edit Mapping</source>
        <translation>編輯映射</translation>
    </message>
    <message>
        <source>Add Mapping</source>
        <translation>新增映射</translation>
    </message>
    <message>
        <source>Please fill in complete information</source>
        <translation>請填寫完整資訊</translation>
    </message>
    <message>
        <source>Please add at least one M3U channel name</source>
        <translation>請至少新增一個M3U頻道名</translation>
    </message>
    <message>
        <source>EPG Channel Name</source>
        <translation>EPG頻道名</translation>
    </message>
    <message>
        <source>e.g., Jade</source>
        <translation>例如：翡翠台</translation>
    </message>
    <message>
        <source>M3U Channel Names (comma separated)</source>
        <translation>M3U頻道名（多個用逗號分隔）</translation>
    </message>
    <message>
        <source>e.g., HD Jade, Jade 4K, TVB Jade</source>
        <translation>例如：高清翡翠台, 翡翠台 4K, TVB翡翠台</translation>
    </message>
    <message>
        <source>Tip: You can enter multiple M3U channel name variants, separated by commas</source>
        <translation>提示：M3U頻道名可以填寫多個變體，用逗號分隔</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>儲存</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>新增</translation>
    </message>
</context>
<context>
    <name>ChannelBrowser</name>
    <message>
        <source>All Channels</source>
        <translation>全部頻道</translation>
    </message>
    <message>
        <source>Uncategorized</source>
        <translation>未分類</translation>
    </message>
    <message>
        <source>%1 groups</source>
        <translation>%1 個分組</translation>
    </message>
    <message>
        <source>Select Group</source>
        <translation>選擇分組</translation>
    </message>
    <message>
        <source>%1 channels</source>
        <translation>%1 個頻道</translation>
    </message>
    <message>
        <source>No channels</source>
        <translation>暫無頻道</translation>
    </message>
    <message>
        <source>Favourites</source>
        <translation>收藏</translation>
    </message>
    <message>
        <source>Recent</source>
        <translation>最近觀看</translation>
    </message>
    <message>
        <source>Search channels</source>
        <translation>搜尋頻道</translation>
    </message>
    <message>
        <source>Clear search</source>
        <translation>清除搜尋</translation>
    </message>
    <message>
        <source>No matching channels</source>
        <translation>沒有符合的頻道</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>播放</translation>
    </message>
    <message>
        <source>Remove from Favourites</source>
        <translation>從收藏中移除</translation>
    </message>
    <message>
        <source>Add to Favourites</source>
        <translation>加入收藏</translation>
    </message>
</context>
<context>
    <name>ChannelRow</name>
    <message>
        <source>%1 routes</source>
        <translation>%1線路</translation>
    </message>
    <message>
        <source>Program Guide</source>
        <translation>節目表</translation>
    </message>
</context>
<context>
    <name>ChannelSchedulePanel</name>
    <message>
        <source>Today</source>
        <translation>今天</translation>
    </message>
    <message>
        <source>Tomorrow</source>
        <translation>明天</translation>
    </message>
    <message>
        <source>Program Guide</source>
        <translation>節目表</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>關閉</translation>
    </message>
    <message>
        <source>No program data for this channel</source>
        <translation>該頻道暫無節目資料</translation>
    </message>
    <message>
        <source>No programs for selected date</source>
        <translation>所選日期暫無節目</translation>
    </message>
    <message>
        <source> min</source>
        <translation>分鐘</translation>
    </message>
</context>
<context>
    <name>CreateSourceDialog</name>
    <message>
        <source>M3U playlists (*.m3u *.m3u8 *.txt)</source>
        <translation>M3U 播放清單 (*.m3u *.m3u8 *.txt)</translation>
    </message>
    <message>
        <source>Source Name</source>
        <translation>來源名稱</translation>
    </message>
    <message>
        <source>e.g., IPTV Live Source</source>
        <translation>例如:IPTV 直播源</translation>
    </message>
    <message>
        <source>Select Local File</source>
        <translation>選擇本地檔案</translation>
    </message>
    <message>
        <source>Playlist address</source>
        <translation>播放清單網址</translation>
    </message>
    <message>
        <source>M3U Text Content</source>
        <translation>M3U 文字內容</translation>
    </message>
    <message>
        <source>Paste M3U text content</source>
        <translation>貼上 M3U 文字內容</translation>
    </message>
    <message>
        <source>User-Agent (Optional)</source>
        <translation>User-Agent(選填)</translation>
    </message>
    <message>
        <source>Custom User-Agent</source>
        <translation>自訂 User-Agent</translation>
    </message>
    <message>
        <source>EPG Data Source URL (Optional)</source>
        <translation>EPG 資料來源 URL(選填)</translation>
    </message>
    <message>
        <source>Custom Headers (Optional)</source>
        <translation>自訂請求標頭(選填)</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>新增</translation>
    </message>
    <message>
        <source>No custom headers</source>
        <translation>暫無自訂請求標頭</translation>
    </message>
    <message>
        <source>Header Name</source>
        <translation>Header 名稱</translation>
    </message>
    <message>
        <source>Header Value</source>
        <translation>Header 值</translation>
    </message>
    <message>
        <source>Remove header</source>
        <translation>刪除請求標頭</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>儲存</translation>
    </message>
    <message>
        <source>Create</source>
        <translation>建立</translation>
    </message>
</context>
<context>
    <name>EPGMatchingSettingsPage</name>
    <message>
        <source>Back</source>
        <translation>返回</translation>
    </message>
    <message>
        <source>EPG Channel Matching Settings</source>
        <translation>EPG 頻道匹配設定</translation>
    </message>
    <message>
        <source>Configuration Guide</source>
        <translation>配置說明</translation>
    </message>
    <message>
        <source>EPG Channel Name: Channel name in the EPG XML file (usually the standard name)</source>
        <translation>EPG頻道名：EPG節目單XML檔案中的頻道名稱（通常是標準名稱）</translation>
    </message>
    <message>
        <source>M3U Channel Name: Actual channel name in your M3U playlist (may have multiple variants)</source>
        <translation>M3U頻道名：您的M3U播放清單中的實際頻道名稱（可能有多個變體）</translation>
    </message>
    <message>
        <source>Example: EPG shows &quot;Jade&quot;, M3U may show &quot;HD Jade&quot;, &quot;Jade 4K&quot;, etc.</source>
        <translation>示例：EPG中叫&quot;翡翠台&quot;，M3U中可能叫&quot;高清翡翠台&quot;、&quot;翡翠台 4K&quot;等</translation>
    </message>
    <message>
        <source>Custom Mappings (</source>
        <translation>自訂映射 (</translation>
    </message>
    <message>
        <source>Add Mapping</source>
        <translation>新增映射</translation>
    </message>
    <message>
        <source>No custom mappings</source>
        <translation>暫無自訂映射</translation>
    </message>
    <message>
        <source>Built-in Mappings (</source>
        <translation>內建映射 (</translation>
    </message>
    <message>
        <source>Updated successfully</source>
        <translation>修改成功</translation>
    </message>
    <message>
        <source>Added successfully</source>
        <translation>新增成功</translation>
    </message>
    <message>
        <source>Confirm Delete</source>
        <translation>確認刪除</translation>
    </message>
    <message>
        <source>Are you sure you want to delete mapping &quot;%1&quot;?</source>
        <translation>確定要刪除映射 &quot;%1&quot; 嗎？</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>刪除</translation>
    </message>
    <message>
        <source>Deleted successfully</source>
        <translation>刪除成功</translation>
    </message>
</context>
<context>
    <name>GlobalEPGSection</name>
    <message>
        <source>Failed to save settings</source>
        <translation>設定儲存失敗</translation>
    </message>
    <message>
        <source>Settings saved successfully</source>
        <translation>設定儲存成功</translation>
    </message>
    <message>
        <source>Settings reset successfully</source>
        <translation>設定重設成功</translation>
    </message>
    <message>
        <source>Global Settings</source>
        <translation>全域設定</translation>
    </message>
    <message>
        <source>Configure global EPG data source and HTTP request settings. These apply to EPG requests, M3U source fetching, and media playback.</source>
        <translation>配置全域EPG資料來源和HTTP請求設定。這些設定將套用於EPG請求、M3U來源取得和媒體播放。</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>儲存</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>重設</translation>
    </message>
    <message>
        <source>EPG Data Source</source>
        <translation>EPG資料來源</translation>
    </message>
    <message>
        <source>Global EPG XML data source URL (optional)</source>
        <translation>全域EPG XML資料來源URL（選填）</translation>
    </message>
    <message>
        <source>HTTP Request Settings</source>
        <translation>HTTP請求設定</translation>
    </message>
    <message>
        <source>Applied to all network requests: EPG, M3U sources, and media streams</source>
        <translation>套用於所有網路請求：EPG、M3U來源、媒體串流</translation>
    </message>
    <message>
        <source>Custom User-Agent for all HTTP requests (optional)</source>
        <translation>所有HTTP請求的自訂User-Agent（選填）</translation>
    </message>
    <message>
        <source>Custom Headers (Optional)</source>
        <translation>自訂請求標頭(選填)</translation>
    </message>
    <message>
        <source>One header per line, format: Header-Name: value</source>
        <translation>每行一個請求標頭，格式：Header-Name: value</translation>
    </message>
    <message>
        <source>Confirm Reset</source>
        <translation>確認重設</translation>
    </message>
    <message>
        <source>Are you sure you want to reset all global EPG settings to default?</source>
        <translation>確定要重設所有全域EPG設定為預設值嗎？</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>HomeController</name>
    <message>
        <source>Downloading... %1 of %2 MB</source>
        <translation>正在下載... %1 / %2 MB</translation>
    </message>
    <message>
        <source>Downloading... %1 MB</source>
        <translation>正在下載... %1 MB</translation>
    </message>
    <message>
        <source>Reading channels... %1</source>
        <translation>正在讀取頻道... %1</translation>
    </message>
    <message>
        <source>Grouping %1 channels...</source>
        <translation>正在整理 %1 個頻道...</translation>
    </message>
    <message>
        <source>Failed to load sources: %1</source>
        <translation>載入來源清單失敗: %1</translation>
    </message>
    <message>
        <source>Loading channel list...</source>
        <translation>正在載入頻道清單...</translation>
    </message>
    <message>
        <source>Load failed: %1</source>
        <translation>載入失敗: %1</translation>
    </message>
    <message>
        <source>Source &quot;%1&quot; deleted</source>
        <translation>來源 &quot;%1&quot; 已刪除</translation>
    </message>
    <message>
        <source>Delete failed: %1</source>
        <translation>刪除失敗: %1</translation>
    </message>
    <message>
        <source>Updating cache...</source>
        <translation>正在更新快取...</translation>
    </message>
    <message>
        <source>Cache updated successfully</source>
        <translation>快取更新成功</translation>
    </message>
    <message>
        <source>Failed to update cache: %1</source>
        <translation>更新快取失敗: %1</translation>
    </message>
</context>
<context>
    <name>HomePage</name>
    <message>
        <source>Source &quot;%1&quot; updated successfully</source>
        <translation>來源 &quot;%1&quot; 更新成功</translation>
    </message>
    <message>
        <source>Source &quot;%1&quot; created successfully</source>
        <translation>來源 &quot;%1&quot; 建立成功</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>設定</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>關閉</translation>
    </message>
</context>
<context>
    <name>LibrariesSection</name>
    <message>
        <source>Cross-platform application framework: windows, Qt Quick interface, networking, SQL and translations</source>
        <translation>跨平台應用程式框架：視窗、Qt Quick 介面、網路、SQL 與翻譯</translation>
    </message>
    <message>
        <source>Media player library behind the default player engine</source>
        <translation>預設播放引擎所用的媒體播放函式庫</translation>
    </message>
    <message>
        <source>Media framework behind the alternative player engine</source>
        <translation>備用播放引擎所用的媒體框架</translation>
    </message>
    <message>
        <source>JavaScript player for MPEG-DASH streams with ClearKey protection</source>
        <translation>播放 MPEG-DASH 串流（含 ClearKey 保護）的 JavaScript 播放器</translation>
    </message>
    <message>
        <source>Streaming XML parser that reads XMLTV programme guides</source>
        <translation>讀取 XMLTV 節目單的串流式 XML 解析器</translation>
    </message>
    <message>
        <source>Decompression of gzip programme guides</source>
        <translation>解壓縮 gzip 節目單</translation>
    </message>
    <message>
        <source>AES decryption of protected MP4 segments</source>
        <translation>受保護 MP4 分段的 AES 解密</translation>
    </message>
    <message>
        <source>Database of playlist sources and imported fonts</source>
        <translation>播放清單來源和匯入字型的資料庫</translation>
    </message>
    <message>
        <source>C++ coroutines for Qt&apos;s asynchronous operations</source>
        <translation>用於 Qt 非同步操作的 C++ 協程</translation>
    </message>
    <message>
        <source>Line icons of the interface</source>
        <translation>介面線條圖示</translation>
    </message>
    <message>
        <source>Font for Chinese, Japanese and Korean text</source>
        <translation>中日韓文字字型</translation>
    </message>
    <message>
        <source>Colour emoji font for symbols in menus</source>
        <translation>選單符號所用的彩色表情字型</translation>
    </message>
    <message>
        <source>Libraries</source>
        <translation>使用的函式庫</translation>
    </message>
    <message>
        <source>This application is built with the following open-source libraries:</source>
        <translation>本應用程式使用以下開源函式庫建構：</translation>
    </message>
</context>
<context>
    <name>M3USourceList</name>
    <message>
        <source>No M3U Sources</source>
        <translation>暫無 M3U 來源</translation>
    </message>
    <message>
        <source>Click &apos;Create Source&apos; button above to add live source</source>
        <translation>點選上方「建立來源」按鈕新增直播源</translation>
    </message>
    <message>
        <source>Confirm Delete</source>
        <translation>確認刪除</translation>
    </message>
    <message>
        <source>Are you sure you want to delete source &quot;%1&quot;?</source>
        <translation>確定要刪除來源 &quot;%1&quot; 嗎?</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>刪除</translation>
    </message>
</context>
<context>
    <name>MappingCard</name>
    <message>
        <source>EPG Channel: </source>
        <translation>EPG頻道：</translation>
    </message>
    <message>
        <source>M3U Channel: </source>
        <translation>M3U頻道：</translation>
    </message>
    <message>
        <source>Edit Mapping</source>
        <translation>編輯映射</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>刪除</translation>
    </message>
    <message>
        <source>Built-in</source>
        <translation>內建</translation>
    </message>
</context>
<context>
    <name>PlayerBottomBar</name>
    <message>
        <source>Unpin Window</source>
        <translation>取消置頂</translation>
    </message>
    <message>
        <source>Pin Window</source>
        <translation>置頂視窗</translation>
    </message>
    <message>
        <source>Exit Fullscreen</source>
        <translation>退出全屏</translation>
    </message>
    <message>
        <source>Fullscreen</source>
        <translation>全屏</translation>
    </message>
</context>
<context>
    <name>PlayerControlRules</name>
    <message>
        <source>Auto</source>
        <translation>自動</translation>
    </message>
    <message>
        <source>Automatically adjust quality based on network</source>
        <translation>根據網路自動調整畫質</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>Unknown</translation>
    </message>
    <message>
        <source>Audio </source>
        <translation>音軌 </translation>
    </message>
    <message>
        <source>Disable Subtitle</source>
        <translation>關閉字幕</translation>
    </message>
    <message>
        <source>No subtitle</source>
        <translation>不顯示字幕</translation>
    </message>
    <message>
        <source>Subtitle </source>
        <translation>字幕 </translation>
    </message>
</context>
<context>
    <name>PlayerLoadingOverlay</name>
    <message>
        <source>Loading</source>
        <translation>載入中</translation>
    </message>
</context>
<context>
    <name>PlayerPage</name>
    <message>
        <source>Playback Error</source>
        <translation>播放錯誤</translation>
    </message>
    <message>
        <source>Cannot play this channel: </source>
        <translation>無法播放該頻道: </translation>
    </message>
    <message>
        <source>OK</source>
        <translation>確定</translation>
    </message>
</context>
<context>
    <name>PlayerTopBar</name>
    <message>
        <source>Subtitle Settings</source>
        <translation>字幕設定</translation>
    </message>
    <message>
        <source>Channels</source>
        <translation>頻道</translation>
    </message>
    <message>
        <source>Route</source>
        <translation>線路</translation>
    </message>
    <message>
        <source>Switch Route</source>
        <translation>切換線路</translation>
    </message>
    <message>
        <source>Switch Player</source>
        <translation>切換播放器</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>關閉</translation>
    </message>
</context>
<context>
    <name>RouteChooserSheet</name>
    <message>
        <source>Select Route - %1</source>
        <translation>選擇線路 - %1</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>關閉</translation>
    </message>
    <message>
        <source>Route %1</source>
        <translation>線路%1</translation>
    </message>
    <message>
        <source>DRM Encrypted Stream</source>
        <translation>DRM加密串流</translation>
    </message>
    <message>
        <source>Standard Stream</source>
        <translation>標準串流</translation>
    </message>
</context>
<context>
    <name>SettingsDialog</name>
    <message>
        <source>Settings</source>
        <translation>設定</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>關閉</translation>
    </message>
    <message>
        <source>Global Settings</source>
        <translation>全域設定</translation>
    </message>
    <message>
        <source>About</source>
        <translation>關於</translation>
    </message>
    <message>
        <source>Libraries</source>
        <translation>使用的函式庫</translation>
    </message>
</context>
<context>
    <name>SourceCard</name>
    <message>
        <source>Local File</source>
        <translation>本地檔案</translation>
    </message>
    <message>
        <source>Online Link</source>
        <translation>線上連結</translation>
    </message>
    <message>
        <source>Text Content</source>
        <translation>文字內容</translation>
    </message>
    <message>
        <source>Cached</source>
        <translation>已快取</translation>
    </message>
    <message>
        <source>Custom request settings</source>
        <translation>自訂請求設定</translation>
    </message>
    <message>
        <source>Refresh cache</source>
        <translation>重新整理快取</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>編輯</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>刪除</translation>
    </message>
</context>
<context>
    <name>SourceForm</name>
    <message>
        <source>Edit Source</source>
        <translation>編輯來源</translation>
    </message>
    <message>
        <source>Add Local M3U File</source>
        <translation>新增本地 M3U 檔案</translation>
    </message>
    <message>
        <source>Add Online M3U Link</source>
        <translation>新增 M3U 線上連結</translation>
    </message>
    <message>
        <source>Add M3U Text Content</source>
        <translation>新增 M3U 文字內容</translation>
    </message>
    <message>
        <source>Add Source</source>
        <translation>新增來源</translation>
    </message>
    <message>
        <source>Please enter source name</source>
        <translation>請輸入來源名稱</translation>
    </message>
    <message>
        <source>Please select a local file</source>
        <translation>請選擇本地檔案</translation>
    </message>
    <message>
        <source>Please enter URL</source>
        <translation>請輸入 URL</translation>
    </message>
    <message>
        <source>Invalid URL format</source>
        <translation>URL 格式不正確</translation>
    </message>
    <message>
        <source>Please enter M3U text content</source>
        <translation>請輸入 M3U 文字內容</translation>
    </message>
    <message>
        <source>Invalid M3U format</source>
        <translation>M3U 格式不正確</translation>
    </message>
    <message>
        <source>Operation failed: %1</source>
        <translation>操作失敗: %1</translation>
    </message>
    <message>
        <source>Unknown source type</source>
        <translation>未知的來源類型</translation>
    </message>
</context>
<context>
    <name>SubtitleSettingsPanel</name>
    <message>
        <source>Subtitle Settings</source>
        <translation>字幕設定</translation>
    </message>
    <message>
        <source>Reset Default</source>
        <translation>重設預設值</translation>
    </message>
    <message>
        <source>Font Settings</source>
        <translation>字型設定</translation>
    </message>
    <message>
        <source>Font Family</source>
        <translation>字型</translation>
    </message>
    <message>
        <source>Import Font</source>
        <translation>匯入字型</translation>
    </message>
    <message>
        <source>Font Size</source>
        <translation>字型大小</translation>
    </message>
    <message>
        <source>Font Color</source>
        <translation>字型顏色</translation>
    </message>
    <message>
        <source>Font Style</source>
        <translation>字型樣式</translation>
    </message>
    <message>
        <source>Stroke Settings</source>
        <translation>描邊設定</translation>
    </message>
    <message>
        <source>Stroke Width</source>
        <translation>描邊寬度</translation>
    </message>
    <message>
        <source>Stroke Color</source>
        <translation>描邊顏色</translation>
    </message>
    <message>
        <source>Layout Settings</source>
        <translation>版面設定</translation>
    </message>
    <message>
        <source>Bottom Distance</source>
        <translation>距離底部</translation>
    </message>
    <message>
        <source>Line Height</source>
        <translation>行距</translation>
    </message>
    <message>
        <source>Letter Spacing</source>
        <translation>字元間距</translation>
    </message>
    <message>
        <source>Font imported successfully</source>
        <translation>字型匯入成功</translation>
    </message>
</context>
<context>
    <name>SubtitleStyleProvider</name>
    <message>
        <source>Font family </source>
        <translation>字型 </translation>
    </message>
    <message>
        <source> already exists. Please delete the existing font first or rename the font file.</source>
        <translation> 已存在。請先刪除現有字型或重新命名字型檔案。</translation>
    </message>
    <message>
        <source>Font file does not exist</source>
        <translation>字型檔案不存在</translation>
    </message>
    <message>
        <source>Unsupported font format. Only TTF, OTF, TTC are supported.</source>
        <translation>不支援的字型格式。僅支援 TTF、OTF、TTC 格式。</translation>
    </message>
</context>
<context>
    <name>TopAppBar</name>
    <message>
        <source>Create Source</source>
        <translation>建立來源</translation>
    </message>
    <message>
        <source>Local M3U File</source>
        <translation>本地 M3U 檔案</translation>
    </message>
    <message>
        <source>Online M3U Link</source>
        <translation>M3U 線上連結</translation>
    </message>
    <message>
        <source>M3U Text Content</source>
        <translation>M3U 文字內容</translation>
    </message>
    <message>
        <source>EPG Matching</source>
        <translation>EPG匹配</translation>
    </message>
    <message>
        <source>Theme</source>
        <translation>主題</translation>
    </message>
    <message>
        <source>Light</source>
        <translation>淺色</translation>
    </message>
    <message>
        <source>Dark</source>
        <translation>深色</translation>
    </message>
    <message>
        <source>System</source>
        <translation>跟隨系統</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>語言</translation>
    </message>
    <message>
        <source>System Default</source>
        <translation>跟隨系統</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>設定</translation>
    </message>
</context>
<context>
    <name>TrackSelect</name>
    <message>
        <source>🎥 Video Track</source>
        <translation>🎥 影片軌道</translation>
    </message>
    <message>
        <source>🔊 Audio Track</source>
        <translation>🔊 音訊軌道</translation>
    </message>
    <message>
        <source>💬 Subtitle Track</source>
        <translation>💬 字幕軌道</translation>
    </message>
</context>
<context>
    <name>UiSpinner</name>
    <message>
        <source>Loading</source>
        <translation>載入中</translation>
    </message>
</context>
<context>
    <name>UiToastHost</name>
    <message>
        <source>Dismiss</source>
        <translation>關閉</translation>
    </message>
</context>
<context>
    <name>VideoSeekbar</name>
    <message>
        <source>Skip backward 10s</source>
        <translation>後退10秒</translation>
    </message>
    <message>
        <source>Skip forward 10s</source>
        <translation>前進10秒</translation>
    </message>
    <message>
        <source>Jump to live</source>
        <translation>回到直播</translation>
    </message>
    <message>
        <source>DVR</source>
        <translation>回看</translation>
    </message>
    <message>
        <source>Live</source>
        <translation>直播</translation>
    </message>
</context>
<context>
    <name>UiBusyDialog</name>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>AppRoot</name>
    <message>
        <source>EPG Matching</source>
        <translation>EPG匹配</translation>
    </message>
</context>
<context>
    <name>FavouriteButton</name>
    <message>
        <source>Remove from Favourites</source>
        <translation>從收藏中移除</translation>
    </message>
    <message>
        <source>Add to Favourites</source>
        <translation>加入收藏</translation>
    </message>
</context>
<context>
    <name>PlaceholderPage</name>
    <message>
        <source>Back</source>
        <translation>返回</translation>
    </message>
</context>
<context>
    <name>PlayerTopBar</name>
    <message>
        <source>Subtitle Translation</source>
        <translation>字幕翻譯</translation>
    </message>
</context>
<context>
    <name>SubtitleTranslationDialog</name>
    <message>
        <source>Subtitle Translation</source>
        <translation>字幕翻譯</translation>
    </message>
    <message>
        <source>Enable Translation</source>
        <translation>啟用翻譯</translation>
    </message>
    <message>
        <source>Translate subtitles in real-time</source>
        <translation>即時翻譯字幕</translation>
    </message>
    <message>
        <source>Source Language</source>
        <translation>來源語言</translation>
    </message>
    <message>
        <source>Auto-detect is recommended</source>
        <translation>推薦使用自動偵測</translation>
    </message>
    <message>
        <source>Target Language</source>
        <translation>目標語言</translation>
    </message>
    <message>
        <source>Translation Engine</source>
        <translation>翻譯引擎</translation>
    </message>
    <message>
        <source>Display Mode</source>
        <translation>顯示模式</translation>
    </message>
    <message>
        <source>Bilingual (Recommended)</source>
        <translation>雙語模式（推薦）</translation>
    </message>
    <message>
        <source>Show both original and translated text</source>
        <translation>同時顯示原文和譯文</translation>
    </message>
    <message>
        <source>Replace Original</source>
        <translation>替換原文</translation>
    </message>
    <message>
        <source>Only show translated text</source>
        <translation>只顯示譯文</translation>
    </message>
    <message>
        <source>Auto Detect</source>
        <translation>自動偵測</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>關閉</translation>
    </message>
</context>
</TS>
