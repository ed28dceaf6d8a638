# 設定ページ
label = 設定
general = 一般
audio = オーディオ
chart = 譜面
debug = デバッグ
about = 情報
log-exporting = ログを書き出しています…
item-lang = 言語
item-fullscreen = フルスクリーン
item-vsync = 垂直同期
item-vsync-sub = 再起動後に反映
vsync-auto = 自動
item-resolution = ウィンドウ解像度
item-resolution-sub = ウィンドウモード時。自動 = 既定のサイズ
resolution-auto = 自動
item-high-dpi = 高 DPI 描画
item-high-dpi-sub = 再起動後に反映。HiDPI ディスプレイでより鮮明に
item-monitor = モニター
item-monitor-sub = 保存される設定。フルスクリーンはメインモニターを使用
item-monitor-primary = メイン
item-keep-awake = プレイ中は画面をオンのままにする
item-keep-awake-sub = プレイ中のスリープとスクリーンセーバーを防ぎます
item-focus-assist = 集中モードの設定
item-focus-assist-sub = Windows はフルスクリーンのゲーム中に通知を抑えます。システム設定を開きます
item-focus-assist-btn = 設定を開く
item-offline = オフラインモード
item-offline-sub = オンライン機能をすべて無効にします。
item-offline-sub-zuvo = オンライン譜面とランキングを省きます。スコアはアップロードされません。
item-server-status = サーバー状態
item-server-status-sub = サーバーの状態ページをブラウザで開きます。
check-status = 開く
item-mp = マルチプレイ
item-mp-sub = マルチプレイ機能を有効にします。
item-mp-addr = マルチプレイサーバー
item-mp-addr-sub = 独自のマルチプレイサーバーに接続します。
item-mp-addr-invalid = サーバーアドレスが無効です。
item-prefer-reduced-motion = 動きを減らす
item-prefer-reduced-motion-sub = アニメーションと視覚効果を減らします
item-lowq = 低解像度モード
item-lowq-sub = UI の品質を下げ、動作を軽くします。
item-clear-cache = キャッシュを消去
item-cache-size-loading = 読み込み中…
item-cache-size = キャッシュサイズ: { $size }
item-clear-cache-btn = 消去
item-cache-cleared = キャッシュを消去しました
item-insecure = 安全でない接続
item-insecure-sub = 古い端末でもオンライン機能を使えるようにします。
item-enable-rilo = Rilo を有効にする
item-enable-rilo-sub = Rilo ゲートウェイで通信を安定させます。
item-rilo-gateway = Rilo ゲートウェイ
item-rilo-gateway-sub = 独自の Rilo ゲートウェイのアドレスを使います。
item-rilo-gateway-invalid = ゲートウェイのアドレスが無効です。
item-auto-update = アップデートを自動でダウンロード
item-auto-update-sub = アップデートを自分でダウンロードしてインストールします。オフのときはブラウザでダウンロードページを開きます
item-discord = Discord Rich Presence
item-discord-sub = 今の譜面を Discord のステータスに表示します(Discord デスクトップアプリの起動が必要)
item-discord-id = Discord アプリ ID
item-discord-id-sub = Discord 開発者ポータルのアプリケーション ID
item-discord-id-unset = 未設定
item-discord-id-invalid = Discord アプリ ID が無効です(17-20 桁)
item-adjust = 自動タイミング調整
item-adjust-sub = 音声と譜面のオフセットを動的に調整します。
item-music = 音楽の音量
item-sfx = 効果音の音量
item-bgm = BGM の音量
item-cali = オフセット調整
load-cali-failed = 調整用の音声を読み込めませんでした。
item-preferred-sample-rate = 優先サンプルレート
preferred-sample-rate-default = システム既定
item-audio-mode = オーディオモード
item-audio-mode-sub = 遅延のプリセット。下で指定したレートとバッファが優先されます
audio-mode-default = 既定
audio-mode-low-latency = 低遅延
audio-mode-balanced = バランス
audio-mode-high-quality = 高音質
item-audio-buffer-size = オーディオバッファサイズ
item-audio-device = 出力デバイス
item-audio-device-sub = 保存される設定。再生はシステム既定のデバイスを使います
item-audio-device-system = システム既定
item-audio-stream = オーディオストリーム(要求 · 測定した遅延)
item-show-acc = リアルタイム精度
item-ap-fc-indicator = AP/FC インジケーター
item-ap-fc-indicator-sub = 判定線の色で AP/FC の状態を示します。
item-show-avg-fps = 平均 FPS を表示
item-show-avg-fps-sub = リザルト画面に平均 FPS を表示します。
item-dc-pause = ダブルタップで一時停止
item-dhint = 同時押しヒント
item-dhint-sub = 同時に叩くノーツを強調表示します。
item-opt = 譜面の最適化
item-opt-sub = プレイ中の動作を大きく軽くします。(おかしな動作があれば無効にしてください。)
item-use-keyboard = キーボードを使う
item-use-keyboard-sub = キーボードでプレイします。有効にするとスコアはアップロードできません。
item-key-preset = キーボードのキー
item-key-preset-sub = キーボードモードで打鍵として数えるキー
key-preset-any = すべてのキー
key-preset-4 = 4K (D F J K)
key-preset-6 = 6K (S D F J K L)
key-preset-8 = 8K (A S D F J K L ;)
item-ghost-warning = ゴースト警告
item-ghost-warning-sub = 割り当てのない/幻のキー入力をリザルト画面で警告します
item-raw-input = キーボード直接読み取り (1 kHz)
item-raw-input-sub = X サーバーから 1 kHz でキーボードを直接読み取り、打鍵の遅延を減らします
item-gamepad = ゲームパッド (evdev)
item-gamepad-sub = Xbox コントローラーを打鍵キーとして扱います。キーボードモードが必要です
item-speed = 速度
item-note-size = ノーツサイズ
item-chart-debug = 判定線 ID を表示
item-chart-debug-sub = 判定線の ID と向きを表示します。
item-touch-debug = タッチ位置を表示
item-touch-debug-sub = タッチした位置を表示します。
item-export-logs = ログを書き出す
item-export-logs-sub = 直近 7 日間のログをフィードバック用に ZIP で書き出します。
item-export-logs-button = 書き出す
item-open-logs-folder = ログフォルダー
item-open-logs-folder-btn = 開く
item-explorer-integration = エクスプローラー連携
item-explorer-integration-sub = tarvo:// リンクと .zip ファイルの「Tarvo にインポート」(ユーザーごと)
item-explorer-register = 登録
item-explorer-unregister = 登録解除
item-explorer-integration-failed = エクスプローラー連携を更新できませんでした
log-export-failed = ログを書き出せませんでした
about-content =
    Tarvo v{ $version }

    Tarvo は Velkoni に着想を得た、コミュニティ主導の非営利リズムゲームです。

    Tarvo はプレイヤーが運営する非公式プロジェクトであり、Velkoni を制作する会社やその公式チームとは、ライセンス・提携・運営のいずれの関係もありません。

    BiliBili アカウント: { $bilibili }
    QQ ギルド: { $qq }
    Discord サーバー: { $discord }

    最新情報やサポートを受けるには、QQ ギルドか Discord サーバーへの参加をおすすめします。

    スタッフ一覧(辞書順)
    開発
    { $development }

    運営
    { $operations }

    ドキュメント
    { $documentation }

    アート
    { $art }

    音楽
    { $music }

    オーディオ
    { $audio }

    コミュニティ管理
    { $community }

    ローカライズ
    { $localization }

    ほかにも多くのボランティア譜面審査員の皆さん。全員の一覧は { $staff_url } をご覧ください。
