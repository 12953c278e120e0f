<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW">
<context>
    <name>AppRoot</name>
    <message>
        <source>EPG Matching</source>
        <translation>EPG匹配</translation>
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
    <name>HomeController</name>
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
    <name>PlaceholderPage</name>
    <message>
        <source>Back</source>
        <translation>返回</translation>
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
</TS>
