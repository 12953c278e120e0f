<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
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
        <translation>全部频道</translation>
    </message>
    <message>
        <source>Uncategorized</source>
        <translation>未分类</translation>
    </message>
    <message>
        <source>%1 groups</source>
        <translation>%1 个分组</translation>
    </message>
    <message>
        <source>Select Group</source>
        <translation>选择分组</translation>
    </message>
    <message>
        <source>%1 channels</source>
        <translation>%1 个频道</translation>
    </message>
    <message>
        <source>No channels</source>
        <translation>暂无频道</translation>
    </message>
    <message>
        <source>Favourites</source>
        <translation>收藏</translation>
    </message>
    <message>
        <source>Recent</source>
        <translation>最近观看</translation>
    </message>
    <message>
        <source>Search channels</source>
        <translation>搜索频道</translation>
    </message>
    <message>
        <source>Clear search</source>
        <translation>清除搜索</translation>
    </message>
    <message>
        <source>No matching channels</source>
        <translation>没有匹配的频道</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>播放</translation>
    </message>
    <message>
        <source>Remove from Favourites</source>
        <translation>从收藏中移除</translation>
    </message>
    <message>
        <source>Add to Favourites</source>
        <translation>添加到收藏</translation>
    </message>
</context>
<context>
    <name>ChannelRow</name>
    <message>
        <source>%1 routes</source>
        <translation>%1线路</translation>
    </message>
</context>
<context>
    <name>CreateSourceDialog</name>
    <message>
        <source>M3U playlists (*.m3u *.m3u8 *.txt)</source>
        <translation>M3U 播放列表 (*.m3u *.m3u8 *.txt)</translation>
    </message>
    <message>
        <source>Source Name</source>
        <translation>源名称</translation>
    </message>
    <message>
        <source>e.g., IPTV Live Source</source>
        <translation>例如:IPTV 直播源</translation>
    </message>
    <message>
        <source>Select Local File</source>
        <translation>选择本地文件</translation>
    </message>
    <message>
        <source>Playlist address</source>
        <translation>播放列表地址</translation>
    </message>
    <message>
        <source>M3U Text Content</source>
        <translation>M3U 文本内容</translation>
    </message>
    <message>
        <source>Paste M3U text content</source>
        <translation>粘贴 M3U 文本内容</translation>
    </message>
    <message>
        <source>User-Agent (Optional)</source>
        <translation>User-Agent(可选)</translation>
    </message>
    <message>
        <source>Custom User-Agent</source>
        <translation>自定义 User-Agent</translation>
    </message>
    <message>
        <source>EPG Data Source URL (Optional)</source>
        <translation>EPG 数据源 URL(可选)</translation>
    </message>
    <message>
        <source>Custom Headers (Optional)</source>
        <translation>自定义请求头(可选)</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>添加</translation>
    </message>
    <message>
        <source>No custom headers</source>
        <translation>暂无自定义请求头</translation>
    </message>
    <message>
        <source>Header Name</source>
        <translation>Header 名称</translation>
    </message>
    <message>
        <source>Header Value</source>
        <translation>Header 值</translation>
    </message>
    <message>
        <source>Remove header</source>
        <translation>删除请求头</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Create</source>
        <translation>创建</translation>
    </message>
</context>
<context>
    <name>FavouriteButton</name>
    <message>
        <source>Remove from Favourites</source>
        <translation>从收藏中移除</translation>
    </message>
    <message>
        <source>Add to Favourites</source>
        <translation>添加到收藏</translation>
    </message>
</context>
<context>
    <name>HomeController</name>
    <message>
        <source>Failed to load sources: %1</source>
        <translation>加载源失败: %1</translation>
    </message>
    <message>
        <source>Loading channel list...</source>
        <translation>正在加载频道列表...</translation>
    </message>
    <message>
        <source>Load failed: %1</source>
        <translation>加载失败: %1</translation>
    </message>
    <message>
        <source>Source &quot;%1&quot; deleted</source>
        <translation>源 &quot;%1&quot; 已删除</translation>
    </message>
    <message>
        <source>Delete failed: %1</source>
        <translation>删除失败: %1</translation>
    </message>
    <message>
        <source>Updating cache...</source>
        <translation>正在更新缓存...</translation>
    </message>
    <message>
        <source>Cache updated successfully</source>
        <translation>缓存更新成功</translation>
    </message>
    <message>
        <source>Failed to update cache: %1</source>
        <translation>缓存更新失败: %1</translation>
    </message>
</context>
<context>
    <name>HomePage</name>
    <message>
        <source>Source &quot;%1&quot; updated successfully</source>
        <translation>源 &quot;%1&quot; 更新成功</translation>
    </message>
    <message>
        <source>Source &quot;%1&quot; created successfully</source>
        <translation>源 &quot;%1&quot; 创建成功</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
</context>
<context>
    <name>M3USourceList</name>
    <message>
        <source>No M3U Sources</source>
        <translation>暂无 M3U 源</translation>
    </message>
    <message>
        <source>Click &apos;Create Source&apos; button above to add live source</source>
        <translation>点击上方&quot;创建源&quot;按钮添加直播源</translation>
    </message>
    <message>
        <source>Confirm Delete</source>
        <translation>确认删除</translation>
    </message>
    <message>
        <source>Are you sure you want to delete source &quot;%1&quot;?</source>
        <translation>确定要删除源 &quot;%1&quot; 吗?</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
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
        <translation>取消置顶</translation>
    </message>
    <message>
        <source>Pin Window</source>
        <translation>置顶窗口</translation>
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
        <translation>自动</translation>
    </message>
    <message>
        <source>Automatically adjust quality based on network</source>
        <translation>根据网络自动调整画质</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>Unknown</translation>
    </message>
    <message>
        <source>Audio </source>
        <translation>音轨 </translation>
    </message>
    <message>
        <source>Disable Subtitle</source>
        <translation>关闭字幕</translation>
    </message>
    <message>
        <source>No subtitle</source>
        <translation>不显示字幕</translation>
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
        <translation>加载中</translation>
    </message>
</context>
<context>
    <name>PlayerPage</name>
    <message>
        <source>Playback Error</source>
        <translation>播放错误</translation>
    </message>
    <message>
        <source>Cannot play this channel: </source>
        <translation>无法播放该频道: </translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
</context>
<context>
    <name>PlayerTopBar</name>
    <message>
        <source>Channels</source>
        <translation>频道</translation>
    </message>
    <message>
        <source>Route</source>
        <translation>线路</translation>
    </message>
    <message>
        <source>Switch Route</source>
        <translation>切换线路</translation>
    </message>
    <message>
        <source>Switch Player</source>
        <translation>切换播放器</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
</context>
<context>
    <name>RouteChooserSheet</name>
    <message>
        <source>Select Route - %1</source>
        <translation>选择线路 - %1</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Route %1</source>
        <translation>线路%1</translation>
    </message>
    <message>
        <source>DRM Encrypted Stream</source>
        <translation>DRM加密流</translation>
    </message>
    <message>
        <source>Standard Stream</source>
        <translation>标准流</translation>
    </message>
</context>
<context>
    <name>SourceCard</name>
    <message>
        <source>Local File</source>
        <translation>本地文件</translation>
    </message>
    <message>
        <source>Online Link</source>
        <translation>在线链接</translation>
    </message>
    <message>
        <source>Text Content</source>
        <translation>文本内容</translation>
    </message>
    <message>
        <source>Cached</source>
        <translation>已缓存</translation>
    </message>
    <message>
        <source>Custom request settings</source>
        <translation>自定义请求设置</translation>
    </message>
    <message>
        <source>Refresh cache</source>
        <translation>刷新缓存</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>编辑</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
</context>
<context>
    <name>SourceForm</name>
    <message>
        <source>Edit Source</source>
        <translation>编辑源</translation>
    </message>
    <message>
        <source>Add Local M3U File</source>
        <translation>添加本地 M3U 文件</translation>
    </message>
    <message>
        <source>Add Online M3U Link</source>
        <translation>添加 M3U 在线链接</translation>
    </message>
    <message>
        <source>Add M3U Text Content</source>
        <translation>添加 M3U 文本内容</translation>
    </message>
    <message>
        <source>Add Source</source>
        <translation>添加源</translation>
    </message>
    <message>
        <source>Please enter source name</source>
        <translation>请输入源名称</translation>
    </message>
    <message>
        <source>Please select a local file</source>
        <translation>请选择本地文件</translation>
    </message>
    <message>
        <source>Please enter URL</source>
        <translation>请输入 URL</translation>
    </message>
    <message>
        <source>Invalid URL format</source>
        <translation>URL 格式不正确</translation>
    </message>
    <message>
        <source>Please enter M3U text content</source>
        <translation>请输入 M3U 文本内容</translation>
    </message>
    <message>
        <source>Invalid M3U format</source>
        <translation>M3U 格式不正确</translation>
    </message>
    <message>
        <source>Operation failed: %1</source>
        <translation>操作失败: %1</translation>
    </message>
    <message>
        <source>Unknown source type</source>
        <translation>未知的源类型</translation>
    </message>
</context>
<context>
    <name>TopAppBar</name>
    <message>
        <source>Create Source</source>
        <translation>创建源</translation>
    </message>
    <message>
        <source>Local M3U File</source>
        <translation>本地 M3U 文件</translation>
    </message>
    <message>
        <source>Online M3U Link</source>
        <translation>M3U 在线链接</translation>
    </message>
    <message>
        <source>M3U Text Content</source>
        <translation>M3U 文本内容</translation>
    </message>
    <message>
        <source>EPG Matching</source>
        <translation>EPG匹配</translation>
    </message>
    <message>
        <source>Theme</source>
        <translation>主题</translation>
    </message>
    <message>
        <source>Light</source>
        <translation>浅色</translation>
    </message>
    <message>
        <source>Dark</source>
        <translation>深色</translation>
    </message>
    <message>
        <source>System</source>
        <translation>跟随系统</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>语言</translation>
    </message>
    <message>
        <source>System Default</source>
        <translation>跟随系统</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>设置</translation>
    </message>
</context>
<context>
    <name>TrackSelect</name>
    <message>
        <source>🎥 Video Track</source>
        <translation>🎥 视频轨道</translation>
    </message>
    <message>
        <source>🔊 Audio Track</source>
        <translation>🔊 音频轨道</translation>
    </message>
    <message>
        <source>💬 Subtitle Track</source>
        <translation>💬 字幕轨道</translation>
    </message>
</context>
<context>
    <name>UiSpinner</name>
    <message>
        <source>Loading</source>
        <translation>加载中</translation>
    </message>
</context>
<context>
    <name>UiToastHost</name>
    <message>
        <source>Dismiss</source>
        <translation>关闭</translation>
    </message>
</context>
<context>
    <name>VideoSeekbar</name>
    <message>
        <source>Skip backward 10s</source>
        <translation>后退10秒</translation>
    </message>
    <message>
        <source>Skip forward 10s</source>
        <translation>前进10秒</translation>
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
