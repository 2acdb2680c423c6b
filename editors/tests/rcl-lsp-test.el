;;; rcl-lsp-test.el --- rcl-mode as you type: eglot and flymake  -*- lexical-binding: t; -*-

;; Checks rcl-mode's eglot entry against the real rcl-language-server and its
;; flymake backend against the real veltc, on a file with a misspelt keyword
;; on line 2: the diagnostic arrives where the editor shows it, eglot's quick
;; fix (M-x eglot-code-actions) corrects it, the diagnostic clears, and
;; completion-at-point (C-M-i) completes a keyword.  Every wait is a bounded poll.
;;   emacs --batch -Q -L DIR -l editors/tests/rcl-lsp-test.el \
;;         -f ert-run-tests-batch-and-exit
;; Run in a directory that holds a.rcl and b.rcl, with rcl-language-server
;; and veltc on PATH; rcl-mode is loaded from DIR.

;;; Code:

(require 'ert)
(require 'package)
(require 'cl-lib)
(require 'seq)

;; Debian's elpa-eglot (and the newer project and xref it needs), without
;; activating any other installed package, so that rcl-mode comes from DIR
;; (emacs -Q leaves site-lisp, and so Debian's packages, out).
(let ((ours (car load-path)))
  (add-to-list 'package-directory-list "/usr/share/emacs/site-lisp/elpa")
  (package-initialize t)
  (package-activate 'eglot)
  (setq load-path (cons ours (delete ours load-path))))
(require 'eglot nil t)
(require 'rcl-mode)

(defun rcl-test-wait-for (what condition)
  "Wait up to 20 s for CONDITION to return non-nil; fail naming WHAT."
  (with-timeout (20 (ert-fail (format "timed out waiting for %s" what)))
    (while (not (funcall condition))
      (accept-process-output nil 0.05))))

(defun rcl-test-eglot-diagnostics ()
  "The buffer's diagnostics, after sending eglot's pending changes.
eglot sends them from an idle timer, and a batch Emacs is never idle."
  (eglot--signal-textDocument/didChange)
  (flymake-start)
  (flymake-diagnostics))

(defun rcl-test-line-2 ()
  "The text of line 2."
  (save-excursion
    (goto-char (point-min))
    (forward-line 1)
    (buffer-substring-no-properties (point) (line-end-position))))

(defun rcl-test-check-diagnostic (text)
  "Check that the error diagnostic starts line 2 and names TEXT."
  ;; eglot has types of its own, eglot-error among them.
  (let ((d (seq-find (lambda (d) (memq (flymake-diagnostic-type d) '(:error eglot-error)))
                     (flymake-diagnostics))))
    (should d)
    (should (equal (list (line-number-at-pos (flymake-diagnostic-beg d))
                         (save-excursion (goto-char (flymake-diagnostic-beg d))
                                         (current-column)))
                   '(2 0)))
    (should (string-match-p (regexp-quote text) (flymake-diagnostic-text d)))))

(ert-deftest rcl-mode-eglot ()
  (skip-unless (featurep 'eglot))
  (let ((buffer (find-file-noselect "a.rcl")))
    ;; Shown in the selected window, where typed keys go.
    (switch-to-buffer buffer)
    (unwind-protect
        (with-current-buffer buffer
          (should (eq major-mode 'rcl-mode))
          ;; As eglot-ensure connects, from rcl-mode's entry in
          ;; eglot-server-programs.
          (apply #'eglot--connect (eglot--guess-contact))
          (should (equal (process-command (jsonrpc--process (eglot-current-server)))
                         '("rcl-language-server")))
          (rcl-test-wait-for "the diagnostic of line 2"
                             (lambda () (flymake-start) (flymake-diagnostics)))
          (rcl-test-check-diagnostic "postcondtion")
          (goto-char (point-min))
          (forward-line 1)
          ;; M-x eglot-code-actions, typed as a user types it, RET taking the
          ;; offered default, the quick fix (a keyboard macro feeds the
          ;; minibuffer, which a batch Emacs otherwise reads from stdin).
          (execute-kbd-macro (kbd "M-x eglot-code-actions RET RET"))
          (rcl-test-wait-for "the quick fix"
                             (lambda () (not (equal (rcl-test-line-2) "postcondtion : foo"))))
          (should (equal (rcl-test-line-2) "postcondition : foo"))
          (rcl-test-wait-for "the diagnostic to clear"
                             (lambda () (null (rcl-test-eglot-diagnostics))))
          ;; A line with characters outside the basic plane: the marker sits
          ;; on the character, not at a byte column.
          (goto-char (point-max))
          (insert "trace : \"\u00e9\u00e9\U0001F600\" !\n")
          (rcl-test-wait-for "the diagnostic of line 3"
                             (lambda () (rcl-test-eglot-diagnostics)))
          (let ((d (car (flymake-diagnostics))))
            (should (equal (buffer-substring (flymake-diagnostic-beg d)
                                             (1+ (flymake-diagnostic-beg d)))
                           "!")))
          ;; completion-at-point on its key, after "precon" on a new line:
          ;; the one keyword it can be is completed in place, or, while the
          ;; server also offers the word being typed, a second press lists
          ;; the candidates, the keyword among them.
          (goto-char (point-max))
          (insert "precon")
          ;; Emacs 28 binds the key to complete-symbol, which calls
          ;; completion-at-point.
          (should (memq (key-binding (kbd "C-M-i")) '(complete-symbol completion-at-point)))
          ;; Each "Complete, but not unique" would stay 2 s on screen.
          (let ((minibuffer-message-timeout 0))
            (execute-kbd-macro (kbd "C-M-i"))
            (unless (equal (buffer-substring (line-beginning-position) (point)) "precondition")
              (execute-kbd-macro (kbd "C-M-i C-M-i"))
              (should (get-buffer "*Completions*"))
              (should (string-match-p
                       "^precondition Keyword$"
                       (with-current-buffer "*Completions*"
                         (buffer-substring-no-properties (point-min) (point-max))))))))
      (with-current-buffer buffer
        (when (eglot-current-server)
          (eglot-shutdown (eglot-current-server))
          ;; eglot forgets the server when its process has ended.
          (rcl-test-wait-for "the server to exit"
                             (lambda ()
                               (cl-every #'null (hash-table-values eglot--servers-by-project))))))
      (with-current-buffer buffer (set-buffer-modified-p nil))
      (kill-buffer buffer))))

(ert-deftest rcl-mode-flymake-veltc ()
  (let ((buffer (find-file-noselect "b.rcl")))
    (unwind-protect
        (with-current-buffer buffer
          (should (memq #'rcl-flymake flymake-diagnostic-functions))
          (flymake-mode 1)
          (rcl-test-wait-for "the diagnostic of line 2"
                             (lambda () (flymake-start) (flymake-diagnostics)))
          (rcl-test-check-diagnostic "postcondtion")
          ;; An unsaved correction is what is checked.
          (goto-char (point-min))
          (search-forward "postcondtion")
          (replace-match "postcondition")
          (rcl-test-wait-for "the diagnostic to clear"
                             (lambda () (flymake-start) (null (flymake-diagnostics)))))
      (with-current-buffer buffer (set-buffer-modified-p nil))
      (kill-buffer buffer))))

;;; rcl-lsp-test.el ends here
